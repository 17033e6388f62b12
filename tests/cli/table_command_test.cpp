// kinfold-cli table: lists a table file written here, and reports damaged files without
// crashing, hanging or changing them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gedlib/gedhash.h"
#include "tests/support/test_support.h"

namespace {

using test_support::Bytes;
using test_support::read_bytes;
using test_support::write_bytes;

struct CliRun {
  int status;
  // Both streams land in one string because the command redirects standard error into standard
  // output.
  std::string output;  // standard output, then standard error
};

CliRun run_table(const std::string& path) {
  // timeout ends a run still going after 20 seconds, so a hang fails the test instead of blocking
  // it. The path is quoted for the shell.
  const std::string command = "timeout 20 " KINFOLD_CLI " table '" + path + "' 2>&1";
  CliRun run{-1, ""};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
  const int status = pclose(pipe);
  // The status stays -1 when the child did not exit normally or popen failed.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<Bytes> keys_in_bucket(std::uint32_t bucket, std::size_t count) {
  std::vector<Bytes> keys;
  // Tries 4-byte keys counting up in the first two bytes and keeps those that gedhash_bucket_of
  // puts in the bucket for a table of 7, until count are found.
  for (std::uint32_t i = 0; keys.size() < count; ++i) {
    Bytes key = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0, 0};
    if (gedhash_bucket_of(key.data(), 4, 7, 0) == bucket) keys.push_back(key);
  }
  return keys;
}

class TableCommandTest : public test_support::TempDirTest {
 protected:
  // A closed table "t.hsh" of 7 buckets: two entries in bucket 0, a free slot and an overflow
  // bucket in bucket 3's chain.
  void write_table() {
    GedHashTable table{};
    gedhash_create(&table, "t.hsh", 7, 8000);
    const std::vector<Bytes> zeros = keys_in_bucket(0, 2);
    for (const Bytes& key : zeros) gedhash_insert(&table, key.data(), 4, "ab", 2);
    const std::vector<Bytes> threes = keys_in_bucket(3, 40);
    // Forty 16-byte entries overflow bucket 3's first bucket, so its chain continues in a bucket
    // added at the end. Deleting threes[1] leaves a free slot, and 2 + 40 - 1 gives the 41
    // entries.
    for (const Bytes& key : threes) gedhash_insert(&table, key.data(), 4, key.data(), 4);
    gedhash_delete(&table, threes[1].data(), 4);
    gedhash_close(&table);
  }
};

TEST_F(TableCommandTest, ListsTheHeaderAndEveryChain) {
  write_table();
  // Listing must leave the file byte for byte as it was.
  const Bytes before = read_bytes("t.hsh");
  const CliRun run = run_table("t.hsh");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(read_bytes("t.hsh"), before);

  const std::string& out = run.output;
  EXPECT_EQ(out.find("bucket_count: 7\n"), 0u) << out;
  EXPECT_NE(out.find("file_name: \"t.hsh\"\ntemporary: 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("entry_count: 41\n"), std::string::npos) << out;
  // Bucket 0 starts at 305; bucket 3 at 305 + 3 x 617 = 2156 and goes on in an overflow bucket
  // at the former end of the file, 305 + 7 x 617 = 4624.
  EXPECT_NE(out.find("bucket 0 at 305:\n  305 key 00000000 data 6162 slot 6\n  319 key "), std::string::npos) << out;
  EXPECT_NE(out.find("bucket 3 at 2156:\n  2156 key "), std::string::npos) << out;
  // 2172 = 2156 + 16: the deleted second entry's slot, right after the first entry.
  EXPECT_NE(out.find("  2172 free slot 8\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" continued at 4624\n  4624 key "), std::string::npos) << out;
  // Only buckets 0 and 3 hold entries, so 5 of the 7 are empty.
  EXPECT_NE(out.find("empty buckets: 5\nlive entries: 41\n"), std::string::npos) << out;
}

TEST_F(TableCommandTest, ReportsFilesThatAreNoTablesOrAreDamaged) {
  write_table();
  const Bytes table = read_bytes("t.hsh");
  // Copies the good table, overwrites bytes at the given offset, then truncates or keeps it at the
  // given size.
  auto damaged = [&](std::size_t at, const Bytes& bytes, std::size_t size) {
    Bytes file = table;
    std::copy(bytes.begin(), bytes.end(), file.begin() + at);
    file.resize(size);
    return file;
  };
  // The first bucket of bucket 3 holds 37 entries of 16 bytes, and its continuation offset lies 4
  // bytes past their end.
  const std::size_t continuation = 2156 + 37 * 16;  // the end of bucket 3's first bucket
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  // 4624 = 305 + 7 x 617 is the size the header implies. Dropping the last byte cuts into the
  // overflow bucket. 100 lies below the first bucket at 305, and bytes 0x6C, 0x08 give 2156,
  // bucket 3's own start.
  const Case cases[] = {
      {"not a table", Bytes(400, 'x'), "not a table file"},
      {"too short for the magic", Bytes{'G', 'E', 'D'}, "not a table file"},
      {"shorter than its buckets", damaged(0, {}, 2000), "shorter than its header says: 2000 bytes, 4624 expected"},
      {"unknown marker", damaged(319 + 14, {0, 0, 9, 0}, table.size()), "bucket 0, offset 333: an entry has an unknown marker"},
      {"entry past its bucket", damaged(305 + 4, {0xFF, 0xFF, 0, 0}, table.size()), "bucket 0, offset 305: an entry runs past the end"},
      {"continuation past the end", damaged(0, {}, table.size() - 1), "points past the end of the file"},
      {"continuation into the header", damaged(continuation + 4, {100, 0, 0, 0}, table.size()), "points into the header"},
      {"continuation to itself", damaged(continuation + 4, {0x6C, 0x08, 0, 0}, table.size()), "leads back into its own chain"},
  };
  for (const Case& c : cases) {
    write_bytes("bad.hsh", c.file);
    const CliRun run = run_table("bad.hsh");
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << "\n" << run.output;
    // No damaged file may be changed by the listing.
    EXPECT_EQ(read_bytes("bad.hsh"), c.file) << c.name;
  }
}

TEST(TableCommand, AMissingFileOrMissingArgument) {
  EXPECT_EQ(run_table("/nonexistent/t.hsh").status, 1);
  // std::system returns a wait status; shifting by 8 gives the exit code, 2 when the path argument
  // is missing.
  EXPECT_EQ(std::system(KINFOLD_CLI " table >/dev/null 2>&1") >> 8, 2);
}

}  // namespace
