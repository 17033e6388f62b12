// kinfold-cli table FILE
// Shows what is inside a GED_HASH_TAB 1 table file (a .hsh person index, a spilled temporary
// table): the header's fields, then bucket by bucket each chain as a lookup walks it, then the
// number of live entries. It only reads: a file that is not a table, is shorter than its header
// says, or has a damaged chain is reported (exit status 1) and never changed.

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "gedlib/hash_file_format.h"

using namespace hash_file;

namespace {

using Bytes = std::vector<unsigned char>;

void print_hex(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) std::printf("%02x", bytes[i]);
}

void print_record(const Record& record) {
  std::printf("bucket_count: %" PRIu32 "\n", record.bucket_count);
  std::printf("iteration_bucket: %" PRIu32 "\n", record.iteration_bucket);
  std::printf("iteration_position: %" PRIu32 "\n", record.iteration_position);
  std::printf("memory_limit: %" PRIu32 "\n", record.memory_limit);
  std::printf("memory_left: %" PRId32 "\n", record.memory_left);
  std::printf("file_name: \"%s\"\n", record.file_name);
  std::printf("temporary: %d\n", record.temporary);
  std::printf("file_handle: %d\n", record.file_handle);
  std::printf("data_path: \"%s\"\n", record.data_path);
  std::printf("spread: %" PRIu32 "\n", record.spread);
  std::printf("volume: %d\n", record.volume);
  std::printf("entry_count: %" PRIu32 "\n", record.entry_count);
}

class TableListing {
 public:
  TableListing(const char* path, Bytes file) : path_(path), file_(std::move(file)) {}

  int run() {
    if (file_.size() < kBucketsOffset || std::string(file_.begin(), file_.begin() + kMagicCompared) !=
                                             std::string(kMagic, kMagicCompared)) {
      return fail("not a table file (it does not begin with a GED_HASH_TAB 1 header)");
    }
    const Record record = decode_record(file_.data() + kRecordOffset);
    print_record(record);
    const std::uint64_t expected = file_size_for(record.bucket_count);
    if (file_.size() < expected) {
      char why[160];
      std::snprintf(why, sizeof why, "shorter than its header says: %zu bytes, %" PRIu64 " expected for %" PRIu32 " buckets",
                    file_.size(), expected, record.bucket_count);
      return fail(why);
    }
    std::uint64_t empty = 0;
    for (std::uint32_t bucket = 0; bucket < record.bucket_count; ++bucket) {
      const std::uint32_t offset = bucket_offset(bucket);
      if (read_entry(file_.data() + offset, 0).kind == EntryKind::End) {
        ++empty;
        continue;
      }
      std::printf("bucket %" PRIu32 " at %" PRIu32 ":\n", bucket, offset);
      if (!list_chain(bucket, offset)) return 1;
    }
    std::printf("empty buckets: %" PRIu64 "\n", empty);
    std::printf("live entries: %" PRIu64 "\n", live_);
    return 0;
  }

 private:
  bool list_chain(std::uint32_t bucket, std::uint32_t offset) {
    std::vector<std::uint32_t> visited{offset};
    std::size_t position = 0;
    for (;;) {
      const unsigned char* bytes = file_.data() + offset;
      const Entry entry = read_entry(bytes, position);
      const std::uint64_t at = offset + position;
      switch (entry.kind) {
        case EntryKind::End:
          return true;
        case EntryKind::Damaged:
          return fail_at(bucket, at, entry.damage);
        case EntryKind::Free:
          std::printf("  %" PRIu64 " free slot %" PRIu32 "\n", at, entry.slot);
          break;
        case EntryKind::Live:
          std::printf("  %" PRIu64 " key ", at);
          print_hex(bytes + position + kEntryHeaderSize, entry.key_length);
          std::printf(" data ");
          print_hex(bytes + position + kEntryHeaderSize + entry.key_length, entry.data_length);
          std::printf(" slot %" PRIu32 "\n", entry.slot);
          ++live_;
          break;
        case EntryKind::Continuation: {
          const std::uint32_t next = entry.slot;
          std::printf("  %" PRIu64 " continued at %" PRIu32 "\n", at, next);
          if (next < kBucketsOffset) return fail_at(bucket, at, "a continuation points into the header");
          if (next + static_cast<std::uint64_t>(kBucketSize) > file_.size()) {
            return fail_at(bucket, at, "a continuation points past the end of the file");
          }
          for (std::uint32_t seen : visited) {
            if (seen == next) return fail_at(bucket, at, "a continuation leads back into its own chain");
          }
          visited.push_back(next);
          offset = next;
          position = 0;
          continue;
        }
      }
      position += kEntryHeaderSize + entry.slot;
    }
  }

  int fail(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "kinfold-cli table: %s: %s\n", path_, why.c_str());
    return 1;
  }

  bool fail_at(std::uint32_t bucket, std::uint64_t at, const char* why) {
    char where[200];
    std::snprintf(where, sizeof where, "bucket %" PRIu32 ", offset %" PRIu64 ": %s", bucket, at, why);
    fail(where);
    return false;
  }

  const char* path_;
  Bytes file_;
  std::uint64_t live_ = 0;
};

}  // namespace

int run_table_command(int argc, char** argv) {
  if (argc != 1) return kUsageStatus;
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kinfold-cli table: %s: cannot be opened\n", argv[0]);
    return 1;
  }
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return TableListing(argv[0], std::move(file)).run();
}
