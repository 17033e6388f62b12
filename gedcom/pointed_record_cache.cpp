/*
 * Keeps copies of parsed records keyed by the pointer's text, each flattened into one heap block
 * holding index-linked FlatNodes, the pointer and the NUL-ended texts, and rebuilds a pool tree
 * from that block on each hit. A vector of slots holds the records. An open-addressed table of
 * slot numbers, sized a power of two and kept at most half full, finds them by FNV-1a hash and
 * exact text. A doubly linked list through the slots' newer/older fields orders them by use, and
 * keep evicts from its oldest end until the new record's cost fits the byte limit.
 */
#include "gedcom/pointed_record_cache.h"

#include <cstring>

#include "gedlib/memory_pool.h"

namespace {

// What a kept record costs beside its block: the heap's bookkeeping, its slot and table entry.
constexpr std::size_t kRecordOverhead = 32;

// Serves as totals in count and as fill cursors in flatten.
struct Counts {
  std::uint32_t nodes = 0;
  std::uint32_t text_bytes = 0;
};

void count(const GedNode* node, Counts& counts) {
  ++counts.nodes;
  // The +1 keeps each text's NUL in the stored block.
  if (node->text != nullptr) counts.text_bytes += static_cast<std::uint32_t>(std::strlen(node->text)) + 1;
  for (const GedNode* child = node->first_child; child != nullptr; child = child->next_sibling) count(child, counts);
}

}  // namespace

std::uint64_t PointedRecordCache::hash_of(std::string_view pointer) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char byte : pointer) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  return hash;
}

std::size_t PointedRecordCache::cost_of(const Record& record) const {
  // block_size depends only on the counts, so keep can price a record before allocating its block.
  return kRecordOverhead + sizeof(Record) + record.block_size();
}

std::uint32_t PointedRecordCache::find(std::string_view pointer, std::uint64_t hash) const {
  if (table_.empty()) return kNone;
  const std::size_t mask = table_.size() - 1;
  // The probe always ends, because the table is never more than half full. The mask works because
  // the size is a power of two.
  for (std::size_t at = hash & mask; table_[at] != kNone; at = (at + 1) & mask) {
    const Record& record = records_[table_[at]];
    if (record.hash == hash && std::string_view(record.pointer_text(), record.pointer_length) == pointer) {
      return table_[at];
    }
  }
  return kNone;
}

void PointedRecordCache::insert_into_table(std::uint32_t slot) {
  // With 1024 entries, kept_ 511 gives 1024 and no growth; kept_ 512 gives 1026 and doubles the
  // table to 2048.
  if ((kept_ + 1) * 2 > table_.size()) grow_table();
  const std::size_t mask = table_.size() - 1;
  std::size_t at = records_[slot].hash & mask;
  while (table_[at] != kNone) at = (at + 1) & mask;
  table_[at] = slot;
  ++kept_;
}

void PointedRecordCache::grow_table() {
  std::vector<std::uint32_t> old = std::move(table_);
  table_.assign(old.empty() ? 1024 : old.size() * 2, kNone);
  const std::size_t mask = table_.size() - 1;
  // Each entry is placed again from its own hash, since the new mask changes home positions.
  for (const std::uint32_t slot : old) {
    if (slot == kNone) continue;
    std::size_t at = records_[slot].hash & mask;
    while (table_[at] != kNone) at = (at + 1) & mask;
    table_[at] = slot;
  }
}

// Linear probing without tombstones: the entries behind the gap that would no longer be found
// from their home place are moved up into it.
void PointedRecordCache::erase_from_table(std::uint32_t slot) {
  const std::size_t mask = table_.size() - 1;
  std::size_t gap = records_[slot].hash & mask;
  while (table_[gap] != slot) gap = (gap + 1) & mask;
  for (std::size_t at = (gap + 1) & mask; table_[at] != kNone; at = (at + 1) & mask) {
    const std::size_t home = records_[table_[at]].hash & mask;
    // The entry may move to the gap when its home is not between the gap and its place.
    const bool home_after_gap = gap <= at ? (home > gap && home <= at) : (home > gap || home <= at);
    if (home_after_gap) continue;
    table_[gap] = table_[at];
    gap = at;
  }
  table_[gap] = kNone;
  --kept_;
}

void PointedRecordCache::unlink(std::uint32_t slot) {
  Record& record = records_[slot];
  // A record at either end of the list moves newest_ or oldest_ to its neighbour.
  if (record.newer != kNone) records_[record.newer].older = record.older; else newest_ = record.older;
  if (record.older != kNone) records_[record.older].newer = record.newer; else oldest_ = record.newer;
  record.newer = record.older = kNone;
}

void PointedRecordCache::link_newest(std::uint32_t slot) {
  Record& record = records_[slot];
  record.newer = kNone;
  record.older = newest_;
  if (newest_ != kNone) records_[newest_].newer = slot;
  newest_ = slot;
  if (oldest_ == kNone) oldest_ = slot;
}

void PointedRecordCache::drop_oldest() {
  const std::uint32_t slot = oldest_;
  // The table entry is erased before the slot is reset, because erase_from_table reads the
  // record's hash.
  erase_from_table(slot);
  unlink(slot);
  bytes_ -= cost_of(records_[slot]);
  // Resetting releases the block, and a slot without a block counts as free.
  records_[slot] = Record{};
  free_slots_.push_back(slot);
}

GedNode* PointedRecordCache::copy(std::string_view pointer) {
  const std::uint32_t slot = find(pointer, hash_of(pointer));
  if (slot == kNone) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  // A hit moves the record to the newest end, so records in use are evicted last.
  if (slot != newest_) {
    unlink(slot);
    link_newest(slot);
  }
  const Record& record = records_[slot];
  auto* nodes = static_cast<GedNode*>(pool_alloc(static_cast<std::uint32_t>(sizeof(GedNode)) * record.node_count));
  auto* texts = static_cast<char*>(pool_alloc(record.text_bytes + 1));
  // On this path the hit is already counted and the record already moved to newest.
  if (nodes == nullptr || texts == nullptr) return nullptr;
  std::memcpy(texts, record.texts(), record.text_bytes);
  // Index -1 becomes null, so the copied root has no parent and no next sibling.
  const auto at = [nodes](std::int32_t index) { return index < 0 ? nullptr : &nodes[index]; };
  const FlatNode* flat = record.nodes();
  for (std::uint32_t i = 0; i < record.node_count; ++i) {
    nodes[i] = GedNode{flat[i].text == kNone ? nullptr : texts + flat[i].text, at(flat[i].parent),
                       at(flat[i].first_child), at(flat[i].next_sibling), flat[i].text_length};
  }
  // flatten numbers nodes in pre-order from the root, so index 0 is always the root.
  return &nodes[0];
}

namespace {

// Writes the node and its subtree in file order into nodes and texts, from the counts' places
// on; returns the node's index. The root's own parent and siblings are where it was read into,
// not part of the record: they stay unset.
template <typename FlatNode>
std::int32_t flatten(const GedNode* node, std::int32_t parent, FlatNode* nodes, char* texts, Counts& filled,
                     std::uint32_t no_text) {
  const auto index = static_cast<std::int32_t>(filled.nodes++);
  std::uint32_t text = no_text;
  if (node->text != nullptr) {
    text = filled.text_bytes;
    const std::size_t length = std::strlen(node->text) + 1;
    std::memcpy(texts + text, node->text, length);
    filled.text_bytes += static_cast<std::uint32_t>(length);
  }
  // The child links start at -1 and are set as the children are flattened.
  nodes[index] = FlatNode{text, node->text_length, parent, -1, -1};
  std::int32_t previous = -1;
  for (const GedNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
    const std::int32_t child_index = flatten(child, index, nodes, texts, filled, no_text);
    (previous < 0 ? nodes[index].first_child : nodes[previous].next_sibling) = child_index;
    previous = child_index;
  }
  return index;
}

}  // namespace

void PointedRecordCache::keep(std::string_view pointer, const GedNode* root) {
  if (root == nullptr) return;
  const std::uint64_t hash = hash_of(pointer);
  // A pointer already kept leaves the stored record unchanged.
  if (find(pointer, hash) != kNone) return;
  Counts counts;
  count(root, counts);
  Record record;
  record.hash = hash;
  record.node_count = counts.nodes;
  record.pointer_length = static_cast<std::uint32_t>(pointer.size());
  record.text_bytes = counts.text_bytes;
  const std::size_t cost = cost_of(record);
  // A record above the whole limit is refused before anything is evicted.
  if (cost > byte_limit_) return;
  while (oldest_ != kNone && bytes_ + cost > byte_limit_) drop_oldest();

  // The block is left uninitialised: the pointer and flatten's nodes and texts write every byte of
  // it.
  record.block = std::make_unique_for_overwrite<char[]>(record.block_size());
  std::memcpy(record.pointer_text(), pointer.data(), pointer.size());
  Counts filled;
  flatten(root, -1, record.nodes(), record.texts(), filled, kNone);

  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
    records_[slot] = std::move(record);
  } else {
    slot = static_cast<std::uint32_t>(records_.size());
    records_.push_back(std::move(record));
  }
  // The record is put in its slot first, because inserting and growing the table read hashes
  // through records_.
  insert_into_table(slot);
  link_newest(slot);
  bytes_ += cost;
}
