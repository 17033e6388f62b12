/*
 * Checks a table file held in memory and walks each non-empty main bucket's chain entry by entry,
 * following continuations into overflow buckets. walk_table_file checks the magic and the length
 * the record promises, then hands each chain to walk_chain. walk_chain reads entries with
 * read_entry and passes each one to the visitor. It returns a located description of the first
 * damage it finds, and the walk stops there.
 */
#include "gedlib/hash_file_walk.h"

#include <cinttypes>
#include <cstdio>

using namespace hash_file;

namespace {

// The message is cut to fit 200 bytes if it is longer.
std::string at_place(std::uint32_t bucket, std::uint64_t at, const char* why) {
  char where[200];
  std::snprintf(where, sizeof where, "bucket %" PRIu32 ", offset %" PRIu64 ": %s", bucket, at, why);
  return where;
}

// One chain from its main bucket; empty when sound, else the damage.
std::string walk_chain(const std::vector<unsigned char>& file, std::uint32_t bucket, TableVisitor& visitor,
                       std::uint64_t& live) {
  // visited holds the file offset of every bucket of this chain, main bucket included, so a loop
  // is caught at the continuation that closes it.
  std::uint32_t offset = bucket_offset(bucket);
  std::vector<std::uint32_t> visited{offset};
  std::size_t position = 0;
  for (;;) {
    // offset always names a full bucket inside the file. For the main bucket, walk_table_file has
    // checked the file length; for an overflow bucket, the checks on the continuation below
    // guarantee it.
    const unsigned char* bytes = file.data() + offset;
    const Entry entry = read_entry(bytes, position);
    // at is the entry's offset in the file, the place reported to the visitor and in damage
    // messages.
    const std::uint64_t at = offset + position;
    switch (entry.kind) {
      case EntryKind::End:
        return {};
      case EntryKind::Damaged:
        return at_place(bucket, at, entry.damage);
      case EntryKind::Free:
        visitor.free_slot(at, entry.slot);
        break;
      case EntryKind::Live:
        // The key lies right behind the 8-byte header and the data right behind the key.
        visitor.live(at, bytes + position + kEntryHeaderSize, entry.key_length,
                     bytes + position + kEntryHeaderSize + entry.key_length, entry.data_length, entry.slot);
        ++live;
        break;
      case EntryKind::Continuation: {
        const std::uint32_t next = entry.slot;
        visitor.continuation(at, next);
        if (next < kBucketsOffset) return at_place(bucket, at, "a continuation points into the header");
        // The sum is taken in 64 bits so that a next near 2^32 cannot wrap around and pass the
        // test.
        if (next + static_cast<std::uint64_t>(kBucketSize) > file.size()) {
          return at_place(bucket, at, "a continuation points past the end of the file");
        }
        for (std::uint32_t seen : visited) {
          if (seen == next) return at_place(bucket, at, "a continuation leads back into its own chain");
        }
        visited.push_back(next);
        offset = next;
        position = 0;
        continue;
      }
    }
    // read_entry has checked that the slot fits the bucket, so position stays within it. A bucket
    // without an end entry shows up as damage on the next read.
    position += kEntryHeaderSize + entry.slot;
  }
}

}  // namespace

TableWalk walk_table_file(const std::vector<unsigned char>& file, TableVisitor& visitor) {
  TableWalk walk;
  // The length test comes first, so taking 14 bytes from begin() never reads past the end.
  if (file.size() < kBucketsOffset ||
      std::string(file.begin(), file.begin() + kMagicCompared) != std::string(kMagic, kMagicCompared)) {
    walk.damage = "not a table file (it does not begin with a GED_HASH_TAB 1 header)";
    return walk;
  }
  const Record record = decode_record(file.data() + kRecordOffset);
  visitor.header(record);
  // For example, 10 buckets need 305 + 617 x 10 = 6475 bytes.
  const std::uint64_t expected = file_size_for(record.bucket_count);
  if (file.size() < expected) {
    char why[160];
    std::snprintf(why, sizeof why, "shorter than its header says: %zu bytes, %" PRIu64 " expected for %" PRIu32 " buckets",
                  file.size(), expected, record.bucket_count);
    walk.damage = why;
    return walk;
  }
  for (std::uint32_t bucket = 0; bucket < record.bucket_count; ++bucket) {
    // Only an end entry at position 0 counts as empty; a damaged first entry goes to walk_chain,
    // which reports it.
    if (read_entry(file.data() + bucket_offset(bucket), 0).kind == EntryKind::End) {
      ++walk.empty_buckets;
      continue;
    }
    visitor.chain(bucket, bucket_offset(bucket));
    // live_entries adds up across chains through the reference; after damage, the counts gathered
    // so far are returned with it.
    walk.damage = walk_chain(file, bucket, visitor, walk.live_entries);
    if (!walk.damage.empty()) return walk;
  }
  return walk;
}
