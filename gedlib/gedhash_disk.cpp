// The hash table's disk mode: GED_HASH_TAB 1 files (format in hash_file_format.h).
//
// Find, insert and delete walk a key's chain of buckets one 617-byte bucket at a time: one read
// per bucket visited, one write per bucket modified. A damaged file (an unknown marker, an entry
// running past its bucket, a continuation into the header or round in a circle) fails the
// operation with error 403; a bucket that cannot be read whole fails it with 402.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gedlib/ged_error.h"
#include "gedlib/ged_file.h"
#include "gedlib/gedhash.h"
#include "gedlib/gedhash_internal.h"

using namespace hash_file;

namespace {

constexpr char kEndsInsideBucket[] = "the file ends inside a bucket";

// A fault in a table file that the system did not see: the report names the file and says
// what is wrong with it, so that the user knows which file to make again.
void report_damage(std::int16_t number, int handle, const char* detail) {
  GedErrorContext context;
  context.path = ged_file_path(handle);
  context.detail = detail;
  ged_error_with(number, nullptr, context);
}

// One bucket in memory, where it came from, and whether it was changed since it was read. Its
// bytes are its own, or those a table's cache holds for it (then changes go straight there).
struct Bucket {
  unsigned char own[kBucketSize];
  unsigned char* bytes = own;
  std::uint32_t offset = 0;
  bool modified = false;

  Bucket() = default;
  Bucket(const Bucket&) = delete;
  Bucket& operator=(const Bucket&) = delete;
};

}  // namespace

// The buckets of a table file in memory, each written back to the file only when the cache is
// full and its room is wanted for another. A temporary file is removed when the table is closed,
// so what is still in memory then is simply dropped; a named one is written whole first (flush).
// The table's operations change the buckets in place, without copying them out and back.
class GedBucketCache {
 public:
  // stored_length: how much of the file holds buckets already (0 for a file made empty).
  GedBucketCache(int handle, std::size_t capacity, std::uint64_t file_length, std::uint64_t stored_length = 0)
      : handle_(handle), capacity_(std::max<std::size_t>(capacity, 2)), file_length_(file_length) {
    if (stored_length > kBucketsOffset) written_.assign((stored_length - kBucketsOffset) / kBucketSize, true);
  }

  // Writes every changed bucket to the file, in the file's order: false when a write failed
  // (reported).
  bool flush() {
    std::vector<Slot*> dirty;
    for (const std::unique_ptr<Slot>& slot : slots_) {
      if (slot->dirty) dirty.push_back(slot.get());
    }
    std::sort(dirty.begin(), dirty.end(), [](const Slot* a, const Slot* b) { return a->offset < b->offset; });
    for (Slot* slot : dirty) {
      if (ged_write_at(handle_, slot->bytes, kBucketSize, slot->offset) != static_cast<ssize_t>(kBucketSize)) return false;
      slot->dirty = false;
      mark_written(slot->offset);
    }
    return true;
  }

  // The cache's own bytes of the bucket at offset, to read and change in place (then `changed`),
  // or null when the bucket cannot be had. They stay the bucket's until another bucket is held:
  // the bucket held last is never the one a full cache gives up.
  unsigned char* hold(std::uint32_t offset) {
    Slot* slot = take(offset);
    if (slot == nullptr || !load(slot)) return nullptr;
    held_ = offset;
    return slot->bytes;
  }

  // The bytes of the bucket at offset, handed out by hold, were changed.
  void changed(std::uint32_t offset) {
    if (Slot* slot = find(offset)) {
      slot->dirty = true;
      grow_file(offset);
    }
  }

  // A whole new bucket at offset (an overflow bucket).
  bool write(std::uint32_t offset, const unsigned char* bytes) {
    Slot* slot = take(offset);
    if (slot == nullptr) return false;
    std::memcpy(slot->bytes, bytes, kBucketSize);
    slot->holds = true;
    slot->dirty = true;
    grow_file(offset);
    return true;
  }

  // The file's length as the table sees it, buckets not yet written included.
  std::uint64_t file_length() const { return file_length_; }

 private:
  struct Slot {
    std::uint32_t offset = 0;
    bool holds = false;  // bytes holds the bucket at offset
    bool dirty = false;  // ... and the file does not
    unsigned char bytes[kBucketSize];
  };
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;

  static std::size_t bucket_number(std::uint32_t offset) { return (offset - kBucketsOffset) / kBucketSize; }
  static bool is_bucket(std::uint32_t offset) {
    return offset >= kBucketsOffset && (offset - kBucketsOffset) % kBucketSize == 0;
  }

  Slot* find(std::uint32_t offset) {
    const std::size_t number = bucket_number(offset);
    if (!is_bucket(offset) || number >= index_.size() || index_[number] == kNoSlot) return nullptr;
    return slots_[index_[number]].get();
  }

  // The slot of the bucket at offset; when the cache is full, the room of another bucket (taken
  // in turn, never the one held last), written back first if need be.
  Slot* take(std::uint32_t offset) {
    if (!is_bucket(offset)) {
      report_damage(GED_ERR_READ, handle_, "a chain leads to no bucket");
      return nullptr;
    }
    if (Slot* slot = find(offset)) return slot;
    std::size_t index;
    if (slots_.size() < capacity_) {
      index = slots_.size();
      slots_.push_back(std::make_unique<Slot>());
    } else {
      index = next_victim_;
      if (slots_[index]->offset == held_) index = (index + 1) % capacity_;
      next_victim_ = (index + 1) % capacity_;
      Slot& victim = *slots_[index];
      if (victim.dirty) {
        if (ged_write_at(handle_, victim.bytes, kBucketSize, victim.offset) != static_cast<ssize_t>(kBucketSize)) {
          return nullptr;
        }
        mark_written(victim.offset);
      }
      index_[bucket_number(victim.offset)] = kNoSlot;
    }
    const std::size_t number = bucket_number(offset);
    if (number >= index_.size()) index_.resize(number + 1, kNoSlot);
    index_[number] = static_cast<std::uint32_t>(index);
    Slot& slot = *slots_[index];
    slot.offset = offset;
    slot.holds = false;
    slot.dirty = false;
    return &slot;
  }

  // Fills a slot just taken. The file was made empty, so a bucket that never left the cache is
  // zeros: reading it would only make the system zero a page of the file's holes.
  bool load(Slot* slot) {
    if (slot->holds) return true;
    if (!ever_written(slot->offset)) {
      std::memset(slot->bytes, 0, kBucketSize);
    } else {
      const ssize_t got = ged_read_at(handle_, slot->bytes, kBucketSize, slot->offset);
      if (got < 0) return false;  // reported
      if (static_cast<std::size_t>(got) != kBucketSize) {
        report_damage(GED_ERR_READ, handle_, kEndsInsideBucket);
        return false;
      }
    }
    slot->holds = true;
    return true;
  }

  bool ever_written(std::uint32_t offset) const {
    const std::size_t number = bucket_number(offset);
    return number < written_.size() && written_[number];
  }
  void mark_written(std::uint32_t offset) {
    const std::size_t number = bucket_number(offset);
    if (number >= written_.size()) written_.resize(number + 1);
    written_[number] = true;
  }
  void grow_file(std::uint32_t offset) {
    file_length_ = std::max<std::uint64_t>(file_length_, std::uint64_t{offset} + kBucketSize);
  }

  int handle_;
  std::size_t capacity_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::uint32_t> index_;  // bucket number -> slot, or kNoSlot
  std::vector<bool> written_;         // buckets the file holds other than zeros
  std::size_t next_victim_ = 0;
  std::uint32_t held_ = UINT32_MAX;   // the bucket hold() handed out last
  std::uint64_t file_length_;
};

namespace {

// A temporary table's cache holds at most this much of its file.
constexpr std::size_t kBucketCacheBytes = std::size_t{32} << 20;
std::size_t g_bucket_cache_limit = 0;

// Where the buckets of a table are read and written: its file, through its cache if it has one.
struct BucketFile {
  int handle;
  GedBucketCache* cache;

  explicit BucketFile(const GedHashTable* table) : handle(table->file_handle), cache(table->bucket_cache.get()) {}

  bool read(std::uint32_t offset, Bucket& bucket) const {
    if (cache != nullptr) {
      bucket.bytes = cache->hold(offset);
      if (bucket.bytes == nullptr) {
        bucket.bytes = bucket.own;
        return false;
      }
    } else {
      bucket.bytes = bucket.own;
      const ssize_t got = ged_read_at(handle, bucket.bytes, kBucketSize, offset);
      if (got < 0) return false;  // reported
      if (static_cast<std::size_t>(got) != kBucketSize) {
        report_damage(GED_ERR_READ, handle, kEndsInsideBucket);
        return false;
      }
    }
    bucket.offset = offset;
    bucket.modified = false;
    return true;
  }

  bool write(Bucket& bucket) const {
    bool written;
    if (cache != nullptr && bucket.bytes != bucket.own) {
      cache->changed(bucket.offset);  // the changes already stand in the cache
      written = true;
    } else if (cache != nullptr) {
      written = cache->write(bucket.offset, bucket.bytes);
    } else {
      written = ged_write_at(handle, bucket.bytes, kBucketSize, bucket.offset) == static_cast<ssize_t>(kBucketSize);
    }
    if (written) bucket.modified = false;
    return written;
  }

  // Where the next overflow bucket goes: the end of the file.
  std::int64_t length() const {
    return cache != nullptr ? static_cast<std::int64_t>(cache->file_length()) : ged_file_length(handle);
  }
};

// Writes a live entry (header, key, data) at a position of a bucket; the slot keeps its size.
void put_entry(unsigned char* at, const unsigned char* key, std::uint16_t key_length,
               const unsigned char* data, std::uint16_t data_length, std::uint32_t slot) {
  write_entry_header(at, key_length, data_length, slot);
  std::memcpy(at + kEntryHeaderSize, key, key_length);
  std::memcpy(at + kEntryHeaderSize + key_length, data, data_length);
}

// Walks the chain of buckets that holds a key: the current bucket, the position of the entry
// being looked at, and the offsets already visited (so that a chain running in a circle is
// caught rather than followed for ever).
class ChainScan {
 public:
  ChainScan(GedHashTable* table, const unsigned char* key, std::uint16_t key_length)
      : file_(table), key_(key), key_length_(key_length) {
    const std::uint32_t bucket = gedhash_bucket_of(key, key_length, table->bucket_count, table->spread);
    first_offset_ = bucket_offset(bucket);
    ok_ = file_.read(first_offset_, bucket_);
  }

  bool ok() const { return ok_; }
  Bucket& bucket() { return bucket_; }
  std::size_t position() const { return position_; }
  unsigned char* here() { return bucket_.bytes + position_; }

  // The entry at the position; a damaged one is reported (403) and fails the scan.
  Entry entry() {
    const Entry entry = read_entry(bucket_.bytes, position_);
    if (entry.kind == EntryKind::Damaged) fail_damaged();
    return entry;
  }

  bool matches(const Entry& entry) const {
    const unsigned char* key = bucket_.bytes + position_ + kEntryHeaderSize;
    // Keys of one length often share their first byte ("I..."): the last one differs sooner.
    return entry.key_length == key_length_ && key[key_length_ - 1] == key_[key_length_ - 1] &&
           std::memcmp(key, key_, key_length_) == 0;
  }

  void skip(const Entry& entry) { position_ += kEntryHeaderSize + entry.slot; }

  // Moves on to the chain's next bucket, writing the current one back first if it was changed.
  bool follow(std::uint32_t next_offset) {
    if (next_offset < kBucketsOffset || next_offset == first_offset_ ||
        std::find(visited_.begin(), visited_.end(), next_offset) != visited_.end()) {
      fail_damaged();
      return false;
    }
    if (!write_back() || !file_.read(next_offset, bucket_)) return fail();
    visited_.push_back(next_offset);
    position_ = 0;
    return true;
  }

  bool write_back() {
    if (bucket_.modified && !file_.write(bucket_)) return fail();
    return ok_;
  }

  bool fail() { return ok_ = false; }

 private:
  void fail_damaged() {
    report_damage(GED_ERR_BAD_MARKER, file_.handle, nullptr);
    ok_ = false;
  }

  BucketFile file_;
  const unsigned char* key_;
  std::uint16_t key_length_;
  Bucket bucket_;
  std::size_t position_ = 0;
  std::uint32_t first_offset_ = 0;
  std::vector<std::uint32_t> visited_;  // the buckets behind the first; most chains have none
  bool ok_ = true;
};

// The best-fitting free slot seen so far by an insert: where it is and how much it would spare.
struct FreeSlot {
  bool found = false;
  std::uint32_t bucket_offset = 0;
  std::size_t position = 0;
  std::uint32_t slot = 0;
  std::uint16_t spare = 0;
};

// Writes the entry into a remembered free slot, which is in the scan's bucket or in an earlier
// bucket of the chain.
bool place_in_free_slot(const BucketFile& file, ChainScan& scan, const FreeSlot& free_slot, const unsigned char* key,
                        std::uint16_t key_length, const unsigned char* data, std::uint16_t data_length) {
  Bucket& current = scan.bucket();
  if (free_slot.bucket_offset == current.offset) {
    put_entry(current.bytes + free_slot.position, key, key_length, data, data_length, free_slot.slot);
    current.modified = true;
    return true;
  }
  Bucket earlier;
  if (!file.read(free_slot.bucket_offset, earlier)) return false;
  put_entry(earlier.bytes + free_slot.position, key, key_length, data, data_length, free_slot.slot);
  return file.write(earlier);
}

// Appends an overflow bucket holding only the new entry, and turns the end entry at the scan's
// position into a continuation to it.
bool chain_overflow_bucket(const BucketFile& file, ChainScan& scan, const unsigned char* key, std::uint16_t key_length,
                           const unsigned char* data, std::uint16_t data_length) {
  const std::int64_t file_length = file.length();
  if (file_length < 0) return false;
  const auto new_offset = static_cast<std::uint32_t>(file_length);
  write_entry_header(scan.here(), 0, kMarkerContinuation, new_offset);
  scan.bucket().modified = true;
  if (!scan.write_back()) return false;

  Bucket overflow;
  std::memset(overflow.bytes, 0, kBucketSize);  // the entry, then an end entry of zeros
  put_entry(overflow.bytes, key, key_length, data, data_length, key_length + data_length);
  overflow.offset = new_offset;
  return file.write(overflow);
}

bool write_whole(int handle, const void* bytes, std::size_t size, std::uint32_t offset) {
  return ged_write_at(handle, bytes, size, offset) == static_cast<ssize_t>(size);
}

// A named table whose file cannot be read is left unusable: no file, no buckets.
void abandon_file(GedHashTable* table) {
  ged_close(table->file_handle);
  table->file_handle = 0;
}

}  // namespace

void gedhash_limit_bucket_cache(std::size_t buckets) { g_bucket_cache_limit = buckets; }

void gedhash_cache_buckets(GedHashTable* table) {
  if (table == nullptr || gedhash_in_memory(table) || table->read_only || table->bucket_cache) return;
  const std::int64_t length = ged_file_length(table->file_handle);
  if (length < 0) return;  // reported; the table goes on without a cache
  const std::size_t capacity =
      g_bucket_cache_limit != 0 ? g_bucket_cache_limit : kBucketCacheBytes / (kBucketSize + 48);
  const auto stored = static_cast<std::uint64_t>(length);
  table->bucket_cache = std::make_shared<GedBucketCache>(table->file_handle, capacity, stored, stored);
}

void gedhash_open_named(GedHashTable* table, const char* file_name) {
  table->file_name = file_name;
  table->temporary = 0;
  const int handle = ged_open(file_name, table->read_only ? O_RDONLY : O_RDWR | O_CREAT, 0666);
  if (handle < 0) return;  // reported (409)
  table->file_handle = static_cast<std::int16_t>(handle);

  const std::int64_t length = ged_file_length(handle);
  if (length < 0) return abandon_file(table);
  unsigned char magic[kMagicSize] = {};
  if (length >= kBucketsOffset) {
    const ssize_t got = ged_read_at(handle, magic, kMagicSize, 0);
    if (got <= 0) {
      if (got == 0) report_damage(GED_ERR_READ, handle, "the file ends before its header");  // else reported
      return abandon_file(table);
    }
  }
  if (length < kBucketsOffset || std::memcmp(magic, kMagic, kMagicCompared) != 0) {
    if (!table->read_only) return gedhash_init_file(table);  // not a table file: it becomes a new, empty one
    report_damage(GED_ERR_READ, handle, "it is not a table file");  // one only looked at is never made anew
    return abandon_file(table);
  }
  unsigned char stored[kRecordSize];
  const ssize_t header = ged_read_at(handle, stored, kRecordSize, kRecordOffset);
  if (header < 0) return abandon_file(table);  // reported
  if (header != static_cast<ssize_t>(kRecordSize) || get32(stored + field::kBucketCount) == 0) {
    report_damage(GED_ERR_READ, handle, "the table's header is damaged");
    return abandon_file(table);
  }
  const Record record = decode_record(stored);
  table->bucket_count = record.bucket_count;  // the stored count wins over the requested one
  table->iteration_bucket = record.iteration_bucket;
  table->iteration_position = record.iteration_position;
  table->data_path = record.data_path;
  table->spread = record.spread;
  table->volume = record.volume;
  table->entry_count = record.entry_count;
}

void gedhash_init_file(GedHashTable* table) {
  if (table->file_name.empty()) {
    char name[] = "GDHXXXXXX";
    const int handle = ged_open_unique(name);
    if (handle < 0) return;  // reported (409)
    table->file_name = name;
    table->file_handle = static_cast<std::int16_t>(handle);
    // Nobody else reads a temporary table: its name goes at once, so that a program killed
    // while it runs leaves no file behind (the system frees it with the last handle).
    ::unlink(name);
  }
  const int handle = table->file_handle;
  if (table->temporary != 0) {
    const std::size_t capacity =
        g_bucket_cache_limit != 0 ? g_bucket_cache_limit : kBucketCacheBytes / (kBucketSize + 48);
    table->bucket_cache = std::make_shared<GedBucketCache>(handle, capacity, file_size_for(table->bucket_count));
  }
  // Cut the file to nothing first, so that no byte of what it held before survives in a bucket.
  static const unsigned char kZeros[kBucketsOffset] = {};
  if (ged_set_length(handle, 0) < 0 || !write_whole(handle, kZeros, kBucketsOffset, 0) ||
      ged_set_length(handle, static_cast<std::uint32_t>(file_size_for(table->bucket_count))) < 0 ||
      !write_whole(handle, kMagic, kMagicSize, 0)) {
    return;
  }
  gedhash_write_header(table);
}

std::int16_t gedhash_write_header(GedHashTable* table) {
  if (table == nullptr || gedhash_in_memory(table)) return 0;
  Record record{};  // pointer fields stay 0: they mean nothing in a file
  record.bucket_count = table->bucket_count;
  record.iteration_bucket = table->iteration_bucket;
  record.iteration_position = table->iteration_position;
  record.memory_limit = table->memory_limit;
  record.memory_left = table->memory_left;
  table->file_name.copy(record.file_name, kNameSize - 1);  // what fits; the rest stays 0
  record.temporary = table->temporary;
  record.file_handle = table->file_handle;
  table->data_path.copy(record.data_path, kNameSize - 1);
  record.spread = table->spread;
  record.volume = table->volume;
  record.entry_count = table->entry_count;
  unsigned char bytes[kRecordSize];
  encode_record(record, bytes);
  return write_whole(table->file_handle, bytes, kRecordSize, kRecordOffset) ? 1 : 0;
}

std::int16_t gedhash_open_read_only(GedHashTable* table, const char* file_name) {
  *table = GedHashTable{};
  table->read_only = true;
  gedhash_open_named(table, file_name);
  return gedhash_in_memory(table) ? 0 : 1;
}

std::int16_t gedhash_close(GedHashTable* table) {
  if (table == nullptr || gedhash_in_memory(table)) return -1;
  if (table->read_only) {
    ged_close(table->file_handle);
    table->file_handle = 0;
    return 0;
  }
  // A named file's buckets kept in memory go to the file before its header.
  if (table->temporary == 0 && table->bucket_cache && !table->bucket_cache->flush()) {
    report_damage(GED_ERR_WRITE, table->file_handle, "its buckets stay out of date");
  }
  // Whatever the write itself reported, the close says that the header is not on file.
  if (gedhash_write_header(table) != 1) {
    report_damage(GED_ERR_WRITE, table->file_handle, "its header stays out of date");
  }
  ged_close(table->file_handle);
  table->file_handle = 0;  // the handle number may be reused for another file from now on
  table->bucket_cache.reset();  // a temporary file's buckets go with it
  return 0;
}

std::int16_t gedhash_disk_destroy(GedHashTable* table) {
  if (gedhash_close(table) != 0) return 0;
  if (table->temporary == 0 && ::unlink(table->file_name.c_str()) != 0) {
    ged_error_at(GED_ERR_REMOVE, table->file_name.c_str());
    return 0;
  }
  return 1;
}

namespace {

// Walks the key's chain to its live entry: true with the scan on it, false at the chain's end or
// when the scan failed.
bool find_entry(ChainScan& scan, Entry& found) {
  while (scan.ok()) {
    const Entry entry = scan.entry();
    if (!scan.ok() || entry.kind == EntryKind::End) return false;
    if (entry.kind == EntryKind::Continuation) {
      scan.follow(entry.slot);
      continue;
    }
    if (entry.kind == EntryKind::Live && scan.matches(entry)) {
      found = entry;
      return true;
    }
    scan.skip(entry);
  }
  return false;
}

}  // namespace

bool gedhash_disk_find(GedHashTable* table, const unsigned char* key, std::uint16_t key_length,
                       void* buffer, std::size_t buffer_size, std::uint16_t* data_length) {
  ChainScan scan(table, key, key_length);
  Entry entry;
  if (find_entry(scan, entry)) {
    std::memcpy(buffer, scan.here() + kEntryHeaderSize + entry.key_length,
                std::min<std::size_t>(entry.data_length, buffer_size));
    *data_length = entry.data_length;
    return true;
  }
  if (buffer_size > 0) static_cast<unsigned char*>(buffer)[0] = 0;
  *data_length = 0;
  return false;
}

std::int16_t gedhash_disk_delete(GedHashTable* table, const unsigned char* key, std::uint16_t key_length) {
  ChainScan scan(table, key, key_length);
  Entry entry;
  if (!find_entry(scan, entry)) return 0;
  write_entry_header(scan.here(), 0, kMarkerFree, entry.slot);  // slot and bytes stay
  scan.bucket().modified = true;
  return scan.write_back() ? 1 : 0;
}

std::int16_t gedhash_disk_insert(GedHashTable* table, const unsigned char* key, std::uint16_t key_length,
                                 const unsigned char* data, std::uint16_t data_length) {
  const std::uint32_t need = static_cast<std::uint32_t>(key_length) + data_length;
  if (need > kLargestEntry) return kGedHashFailed;

  const BucketFile file(table);
  ChainScan scan(table, key, key_length);
  std::int16_t result = kGedHashInserted;
  bool key_met = false;
  FreeSlot best;

  // Each branch either moves the scan on or places the entry and ends the walk.
  bool placed = false;
  while (scan.ok() && !placed) {
    const Entry entry = scan.entry();
    if (!scan.ok()) break;
    switch (entry.kind) {
      case EntryKind::Free:
        if (entry.slot >= need) {
          if (key_met) {
            put_entry(scan.here(), key, key_length, data, data_length, entry.slot);
            scan.bucket().modified = true;
            placed = true;
            break;
          }
          const auto spare = static_cast<std::uint16_t>(entry.slot - need);
          if (!best.found || spare < best.spare) {
            best = {true, scan.bucket().offset, scan.position(), entry.slot, spare};
          }
        }
        scan.skip(entry);
        break;
      case EntryKind::Live:
        if (scan.matches(entry)) {
          result = kGedHashReplaced;
          key_met = true;
          if (entry.slot >= need) {
            put_entry(scan.here(), key, key_length, data, data_length, entry.slot);
            scan.bucket().modified = true;
            placed = true;
            break;
          }
          write_entry_header(scan.here(), 0, kMarkerFree, entry.slot);
          scan.bucket().modified = true;
          if (best.found) {
            placed = place_in_free_slot(file, scan, best, key, key_length, data, data_length) || scan.fail();
            break;
          }
        }
        scan.skip(entry);
        break;
      case EntryKind::Continuation:
        scan.follow(entry.slot);
        break;
      case EntryKind::End:
        if (best.found) {
          placed = place_in_free_slot(file, scan, best, key, key_length, data, data_length) || scan.fail();
        } else if (scan.position() + need + 23 < kBucketSize) {
          put_entry(scan.here(), key, key_length, data, data_length, need);
          write_entry_header(scan.here() + kEntryHeaderSize + need, 0, kMarkerEnd, 0);
          scan.bucket().modified = true;
          placed = true;
        } else {
          placed = chain_overflow_bucket(file, scan, key, key_length, data, data_length) || scan.fail();
        }
        break;
      case EntryKind::Damaged:
        break;  // the scan has failed
    }
  }
  if (!placed || !scan.write_back()) return kGedHashFailed;
  return result;
}
