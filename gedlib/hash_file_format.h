// The GED_HASH_TAB 1 table file format, shared by the table's disk mode and by readers that only
// look (kinfold-cli table). All numbers are little-endian.
//
// File:
//   OFFSET  SIZE            CONTENT
//   0       15              "GED_HASH_TAB 1\n"
//   15      290             the table record (below)
//   305     617 x buckets   the main buckets; bucket b starts at 305 + 617 x b
//   after   617 each        overflow buckets, appended in the order they are needed
//
// Table record (offsets in the file; pointer fields are 4 zero bytes and are never read back):
//   15  4    bucket_count          171 120  data_path (NUL-terminated)
//   19  4    pool (pointer)        291 4    spread
//   23  4    buckets (pointer)     295 4    data_file (pointer)
//   27  4    iteration bucket      299 2    volume (signed)
//   31  4    iteration entry (ptr) 301 4    entry_count
//   35  4    iteration position
//   39  4    memory_limit
//   43  4    memory_left (signed)
//   47  120  file_name (NUL-terminated)
//   167 2    temporary (signed)
//   169 2    file_handle (signed)
//
// Bucket (617 bytes): entries from byte 0, each an 8-byte header and its slot:
//   OFFSET  SIZE  LIVE ENTRY (key length > 0)   KEY LENGTH 0
//   0       2     key length                    0
//   2       2     data length                   marker: 0 end, 1 free slot, 2 continuation
//   4       4     slot size (key + data room)   free: slot size; continuation: file offset of
//                                               the chain's next bucket; end: not interpreted
//   8       k     key bytes
//   8+k     d     data bytes
// The next entry starts 8 + slot size bytes after the current one. Nothing behind an end or a
// continuation entry is interpreted. A zeroed bucket is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hash_file {

inline constexpr char kMagic[] = "GED_HASH_TAB 1\n";
inline constexpr std::size_t kMagicSize = 15;
inline constexpr std::size_t kMagicCompared = 14;  // the line feed is not compared
inline constexpr std::uint32_t kRecordOffset = 15;
inline constexpr std::size_t kRecordSize = 290;
inline constexpr std::uint32_t kBucketsOffset = 305;
inline constexpr std::size_t kBucketSize = 617;
inline constexpr std::size_t kEntryHeaderSize = 8;
inline constexpr std::size_t kNameSize = 120;  // file_name and data_path

static_assert(sizeof(kMagic) - 1 == kMagicSize);
static_assert(kRecordOffset + kRecordSize == kBucketsOffset);

// Offsets of the record's fields within the record (add kRecordOffset for the file).
namespace field {
inline constexpr std::size_t kBucketCount = 0;
inline constexpr std::size_t kPool = 4;
inline constexpr std::size_t kBuckets = 8;
inline constexpr std::size_t kIterationBucket = 12;
inline constexpr std::size_t kIterationEntry = 16;
inline constexpr std::size_t kIterationPosition = 20;
inline constexpr std::size_t kMemoryLimit = 24;
inline constexpr std::size_t kMemoryLeft = 28;
inline constexpr std::size_t kFileName = 32;
inline constexpr std::size_t kTemporary = 152;
inline constexpr std::size_t kFileHandle = 154;
inline constexpr std::size_t kDataPath = 156;
inline constexpr std::size_t kSpread = 276;
inline constexpr std::size_t kDataFile = 280;
inline constexpr std::size_t kVolume = 284;
inline constexpr std::size_t kEntryCount = 286;
static_assert(kFileName + kNameSize == kTemporary);
static_assert(kDataPath + kNameSize == kSpread);
static_assert(kEntryCount + 4 == kRecordSize);
}  // namespace field

// Entry markers (data length field of an entry whose key length is 0).
inline constexpr std::uint16_t kMarkerEnd = 0;
inline constexpr std::uint16_t kMarkerFree = 1;
inline constexpr std::uint16_t kMarkerContinuation = 2;

// An entry needs its header, its key and data, and the 8 bytes of the end entry behind it.
inline constexpr std::size_t kLargestEntry = kBucketSize - 2 * kEntryHeaderSize;  // key + data

inline std::uint16_t get16(const unsigned char* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
inline std::uint32_t get32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
inline void put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
inline void put32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline std::uint32_t bucket_offset(std::uint32_t bucket) {
  return kBucketsOffset + static_cast<std::uint32_t>(kBucketSize) * bucket;
}

// The table file's length as made new, with all of its main buckets.
inline std::uint64_t file_size_for(std::uint32_t bucket_count) {
  return kBucketsOffset + static_cast<std::uint64_t>(kBucketSize) * bucket_count;
}

// Every field of a record as stored, pointer fields included (as the numbers they hold).
struct Record {
  std::uint32_t bucket_count;
  std::uint32_t pool, buckets;
  std::uint32_t iteration_bucket, iteration_entry, iteration_position;
  std::uint32_t memory_limit;
  std::int32_t memory_left;
  char file_name[kNameSize];
  std::int16_t temporary, file_handle;
  char data_path[kNameSize];
  std::uint32_t spread, data_file;
  std::int16_t volume;
  std::uint32_t entry_count;
};

void encode_record(const Record& record, unsigned char out[kRecordSize]);
Record decode_record(const unsigned char in[kRecordSize]);

enum class EntryKind { End, Free, Continuation, Live, Damaged };

// One entry as a scan sees it. For a continuation, `slot` holds the next bucket's offset.
struct Entry {
  EntryKind kind;
  std::uint16_t key_length;
  std::uint16_t data_length;  // the marker when key_length is 0
  std::uint32_t slot;
  const char* damage;  // what is wrong, for a damaged entry
};

// Reads the entry at a position of a bucket. An entry is damaged when its header does not fit
// into the bucket, its marker is unknown, its key and data do not fit into its slot, or its slot
// runs past the bucket's end: a scan never reads outside the bucket.
inline Entry read_entry(const unsigned char* bucket, std::size_t position) {
  Entry entry{EntryKind::Damaged, 0, 0, 0, nullptr};
  if (position + kEntryHeaderSize > kBucketSize) {
    entry.damage = "the bucket has no end entry";
    return entry;
  }
  const unsigned char* header = bucket + position;
  entry.key_length = get16(header);
  entry.data_length = get16(header + 2);
  entry.slot = get32(header + 4);
  const std::size_t room = kBucketSize - position - kEntryHeaderSize;

  if (entry.key_length == 0) {
    switch (entry.data_length) {
      case kMarkerEnd:
        entry.kind = EntryKind::End;
        return entry;
      case kMarkerContinuation:
        entry.kind = EntryKind::Continuation;
        return entry;
      case kMarkerFree:
        if (entry.slot > room) {
          entry.damage = "a free slot runs past the end of its bucket";
          return entry;
        }
        entry.kind = EntryKind::Free;
        return entry;
      default:
        entry.damage = "an entry has an unknown marker";
        return entry;
    }
  }
  if (entry.slot > room) {
    entry.damage = "an entry runs past the end of its bucket";
  } else if (static_cast<std::uint32_t>(entry.key_length) + entry.data_length > entry.slot) {
    entry.damage = "an entry's key and data are larger than its slot";
  } else {
    entry.kind = EntryKind::Live;
  }
  return entry;
}


void write_entry_header(unsigned char* at, std::uint16_t key_length, std::uint16_t data_length,
                        std::uint32_t slot);

}  // namespace hash_file
