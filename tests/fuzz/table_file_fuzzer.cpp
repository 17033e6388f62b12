// Fuzzes the readers of GED_HASH_TAB 1 table files: any bytes as a table file, listed as
// `kinfold-cli table` lists it, then opened as a disk table and used. Where the listing finds the
// file sound, every live key that stands in its own bucket's chain must be found with the data
// of its first entry there, and a key put in must be found until it is deleted again.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "gedlib/gedhash.h"
#include "gedlib/hash_file_format.h"
#include "tests/fuzz/fuzz_support.h"

using namespace hash_file;

namespace {

constexpr char kTableName[] = "table.hsh";

struct LiveEntry {
  std::string key;
  std::string data;
};

// The first entry of each key along the chain of every main bucket whose keys belong there, as
// a lookup walks it. Only called on a file the listing found sound.
std::vector<LiveEntry> first_entries_in_place(const std::uint8_t* file, std::size_t size, const Record& record) {
  std::vector<LiveEntry> found;
  for (std::uint32_t bucket = 0; bucket < record.bucket_count; ++bucket) {
    std::vector<std::string> seen;
    std::uint64_t offset = bucket_offset(bucket);
    std::size_t position = 0;
    for (int hops = 0; hops < 10000;) {
      FUZZ_CHECK(offset + kBucketSize <= size);
      const Entry entry = read_entry(file + offset, position);
      if (entry.kind == EntryKind::End || entry.kind == EntryKind::Damaged) break;
      if (entry.kind == EntryKind::Continuation) {
        offset = entry.slot;
        position = 0;
        ++hops;
        continue;
      }
      if (entry.kind == EntryKind::Live) {
        const char* bytes = reinterpret_cast<const char*>(file + offset + position + kEntryHeaderSize);
        std::string key(bytes, entry.key_length);
        const bool first = std::find(seen.begin(), seen.end(), key) == seen.end();
        if (first) seen.push_back(key);
        if (first && gedhash_bucket_of(key.data(), entry.key_length, record.bucket_count, record.spread) == bucket) {
          found.push_back({key, std::string(bytes + entry.key_length, entry.data_length)});
        }
      }
      position += kEntryHeaderSize + entry.slot;
    }
  }
  return found;
}

void use_table(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file(kTableName, data, size);
  char name[sizeof kTableName];
  std::memcpy(name, kTableName, sizeof name);
  char* argv[] = {name};
  const bool sound = run_table_command(1, argv) == 0;

  std::vector<LiveEntry> entries;
  if (sound) entries = first_entries_in_place(data, size, decode_record(data + kRecordOffset));

  GedHashTable table;
  gedhash_create(&table, kTableName, 101, 0);
  if (table.file_handle != 0) {
    for (const LiveEntry& entry : entries) {
      unsigned char buffer[kBucketSize];
      std::uint16_t length = 0;
      std::int16_t status = 0;
      gedhash_find(&table, entry.key.data(), static_cast<std::uint16_t>(entry.key.size()), buffer, sizeof buffer,
                   &length, &status);
      FUZZ_CHECK(status == kGedHashFound);
      FUZZ_CHECK(length == entry.data.size() && std::memcmp(buffer, entry.data.data(), length) == 0);
    }

    static const char kKey[] = "fuzz-key";
    static const char kData[] = "fuzz-data";
    const std::int16_t inserted = gedhash_insert(&table, kKey, 0, kData, 0);
    unsigned char buffer[kBucketSize];
    std::uint16_t length = 0;
    std::int16_t status = 0;
    gedhash_find(&table, kKey, 0, buffer, sizeof buffer, &length, &status);
    if (sound && inserted != kGedHashFailed) {
      FUZZ_CHECK(status == kGedHashFound && length == sizeof kData && std::memcmp(buffer, kData, length) == 0);
    }
    const std::int16_t deleted = gedhash_delete(&table, kKey, 0);
    gedhash_find(&table, kKey, 0, buffer, sizeof buffer, &length, &status);
    if (sound && deleted == 1) FUZZ_CHECK(status == kGedHashNotFound);
  }
  gedhash_close(&table);
  std::remove(kTableName);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_one_input([&] { use_table(data, size); });
  return 0;
}
