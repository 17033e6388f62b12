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
#include "gedlib/hash_file_walk.h"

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

// Prints what the walk meets, in the listing's format.
class TableListing final : public TableVisitor {
 public:
  void header(const Record& record) override { print_record(record); }
  void chain(std::uint32_t bucket, std::uint32_t offset) override {
    std::printf("bucket %" PRIu32 " at %" PRIu32 ":\n", bucket, offset);
  }
  void free_slot(std::uint64_t at, std::uint32_t slot) override {
    std::printf("  %" PRIu64 " free slot %" PRIu32 "\n", at, slot);
  }
  void live(std::uint64_t at, const unsigned char* key, std::uint16_t key_length, const unsigned char* data,
            std::uint16_t data_length, std::uint32_t slot) override {
    std::printf("  %" PRIu64 " key ", at);
    print_hex(key, key_length);
    std::printf(" data ");
    print_hex(data, data_length);
    std::printf(" slot %" PRIu32 "\n", slot);
  }
  void continuation(std::uint64_t at, std::uint32_t next) override {
    std::printf("  %" PRIu64 " continued at %" PRIu32 "\n", at, next);
  }
};

}  // namespace

int run_table_command(int argc, char** argv) {
  if (argc != 1) return kUsageStatus;
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kinfold-cli table: %s: cannot be opened\n", argv[0]);
    return 1;
  }
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TableListing listing;
  const TableWalk walk = walk_table_file(file, listing);
  if (!walk.damage.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "kinfold-cli table: %s: %s\n", argv[0], walk.damage.c_str());
    return 1;
  }
  std::printf("empty buckets: %" PRIu64 "\n", walk.empty_buckets);
  std::printf("live entries: %" PRIu64 "\n", walk.live_entries);
  return 0;
}
