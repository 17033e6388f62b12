// Records named by pointers, kept parsed between persons.
//
// The conversion reads the record behind every pointer a person's pattern follows: the parents'
// family, each parent, the grandparents, the spouses and their parents, the children. The same
// family and the same parents come up again for every sibling, spouse and grandchild, and each
// time the record would be sought in the file and parsed anew. The cache keeps each record it is
// given as a flat copy of its tree, keyed by the pointer's exact text, and hands out a fresh
// tree in the current pool: the walk may hang other records under it and let it go as always.
// The least recently used records go first once the cache holds more than its bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gedlib/ged_node.h"

class PointedRecordCache {
 public:
  explicit PointedRecordCache(std::size_t byte_limit) : byte_limit_(byte_limit) {}
  PointedRecordCache(const PointedRecordCache&) = delete;
  PointedRecordCache& operator=(const PointedRecordCache&) = delete;

  // A tree equal to the one kept for the pointer, made in the current pool; null when none is
  // kept (or the pool has no room).
  GedNode* copy(std::string_view pointer);

  // Keeps a record just read for the pointer. A record larger than the whole bound is not kept.
  void keep(std::string_view pointer, const GedNode* root);

  std::size_t bytes() const { return bytes_; }
  std::uint64_t hits() const { return hits_; }
  std::uint64_t misses() const { return misses_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  struct FlatNode {
    std::uint32_t text;  // where the node's text begins in the record's texts; kNone for none
    std::int16_t text_length;
    std::int32_t parent;  // indexes into the record's nodes; -1 for none
    std::int32_t first_child;
    std::int32_t next_sibling;
  };

  // A kept record: its nodes (in file order, the root first), its pointer and its nodes' texts
  // (each with its NUL), one behind the other in one block. A slot without a block is free.
  struct Record {
    std::unique_ptr<char[]> block;
    std::uint64_t hash = 0;
    std::uint32_t node_count = 0;
    std::uint32_t pointer_length = 0;
    std::uint32_t text_bytes = 0;
    std::uint32_t newer = kNone;  // neighbours in the order of use
    std::uint32_t older = kNone;

    FlatNode* nodes() const { return reinterpret_cast<FlatNode*>(block.get()); }
    char* pointer_text() const { return block.get() + node_count * sizeof(FlatNode); }
    char* texts() const { return pointer_text() + pointer_length; }
    std::size_t block_size() const { return node_count * sizeof(FlatNode) + pointer_length + text_bytes; }
  };

  static std::uint64_t hash_of(std::string_view pointer);
  std::size_t cost_of(const Record& record) const;
  std::uint32_t find(std::string_view pointer, std::uint64_t hash) const;  // a slot, or kNone
  void insert_into_table(std::uint32_t slot);
  void erase_from_table(std::uint32_t slot);
  void grow_table();
  void unlink(std::uint32_t slot);
  void link_newest(std::uint32_t slot);
  void drop_oldest();

  std::size_t byte_limit_;
  std::size_t bytes_ = 0;
  std::vector<Record> records_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<std::uint32_t> table_;  // open addressing by hash, linear probing: slots, kNone empty
  std::size_t kept_ = 0;
  std::uint32_t newest_ = kNone;
  std::uint32_t oldest_ = kNone;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
};
