// A walk over every bucket chain of a GED_HASH_TAB 1 table file held in memory, as a lookup walks
// them, that finds any damage a lookup could run into: for the table lister and for the check
// a person database gets before it is read or added to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gedlib/hash_file_format.h"

// What the walk meets, in file order of the chains; every hook does nothing by default.
class TableVisitor {
 public:
  virtual ~TableVisitor() = default;
  virtual void header(const hash_file::Record& /*record*/) {}
  // The first entry of a main bucket that is not empty.
  virtual void chain(std::uint32_t /*bucket*/, std::uint32_t /*offset*/) {}
  virtual void free_slot(std::uint64_t /*at*/, std::uint32_t /*slot*/) {}
  virtual void live(std::uint64_t /*at*/, const unsigned char* /*key*/, std::uint16_t /*key_length*/,
                    const unsigned char* /*data*/, std::uint16_t /*data_length*/, std::uint32_t /*slot*/) {}
  virtual void continuation(std::uint64_t /*at*/, std::uint32_t /*next*/) {}
};

struct TableWalk {
  std::string damage;            // empty when the file is sound: what is wrong, and where
  std::uint64_t empty_buckets = 0;
  std::uint64_t live_entries = 0;
};

// Walks the table file's bytes. The header goes to the visitor as soon as it is read; the walk
// stops at the first damage.
TableWalk walk_table_file(const std::vector<unsigned char>& file, TableVisitor& visitor);
