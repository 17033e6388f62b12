// The hash table's interface, hashing and memory mode. The disk mode and its file format are
// tested in gedhash_disk_test.cpp.

#include "gedlib/gedhash.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gedlib/gedhash_internal.h"
#include "gedlib/memory_pool.h"
#include "tests/support/test_support.h"

namespace {

using test_support::files_starting_with;

TEST(LargestPrime, RoundsDownToAPrime) {
  const std::pair<std::uint32_t, std::uint32_t> rows[] = {
      {75, 73}, {101, 101}, {33, 31}, {400, 397}, {0, 1}, {1, 1}, {2, 2}, {4, 3}, {65000, 64997}};
  for (auto [request, prime] : rows) EXPECT_EQ(largest_prime_at_most(request), prime) << request;
}

std::uint32_t bucket_of(const std::string& key, std::uint32_t buckets, std::uint32_t spread) {
  return gedhash_bucket_of(key.data(), static_cast<std::uint16_t>(key.size()), buckets, spread);
}

TEST(BucketOf, HashesBytesSignExtended) {
  // "AB" with its terminator: h runs 65, 130 ^ 66 = 192, 384 ^ 0 = 384; 384 mod 31 = 12.
  EXPECT_EQ(gedhash_bucket_of("AB", 3, 31, 0), 12u);
  // 0xE9 is combined as 0xFFE9 (65513, bucket 10), not as 0x00E9 (233, bucket 16).
  const unsigned char high[] = {0xE9};
  EXPECT_EQ(gedhash_bucket_of(high, 1, 31, 0), 10u);
  // Shifts stay within 16 bits: pinned values of longer keys.
  EXPECT_EQ(bucket_of("MOSKOWITZ", 101, 0), 77u);
  EXPECT_EQ(bucket_of(std::string("\x01\x02\x03\x04", 4), 101, 0), 2u);
}

TEST(BucketOf, SpreadsRunningNumbers) {
  // spread 1000 over 31 buckets: 32 consecutive numbers a bucket.
  const std::pair<const char*, std::uint32_t> rows[] = {
      {"I100", 3},     // 100 / 32
      {"I995", 30},    // 31 equals the bucket count: the last bucket
      {"I2000", 0},    // 62 mod 31
      {"NOTE", 0},     // no digits
      {"I40000", 12},  // 40000 read as signed 16 bits, widened, unsigned: 4294941760 / 32 mod 31
      {"F1I2", 0},     // the digits 1 and 2 as one number: 12 / 32
  };
  for (auto [key, bucket] : rows) EXPECT_EQ(bucket_of(key, 31, 1000), bucket) << key;
  EXPECT_EQ(bucket_of("I7", 31, 10), 7u);  // spread below the bucket count: one number a bucket
  // Only the first 49 digits count.
  EXPECT_EQ(bucket_of(std::string(49, '0') + "77", 31, 1000), 0u);
}

class MemoryTableTest : public test_support::TempDirTest {
 protected:
  void TearDown() override {
    gedhash_destroy(&table_);
    TempDirTest::TearDown();
  }

  std::int16_t insert(const std::string& key, const std::string& data) {
    return gedhash_insert(&table_, key.data(), static_cast<std::uint16_t>(key.size()), data.data(),
                          static_cast<std::uint16_t>(data.size()));
  }

  // The stored data, or "<missing>".
  std::string find(const std::string& key) {
    char buffer[2048];
    std::uint16_t length = 0;
    std::int16_t status = 0;
    gedhash_find(&table_, key.data(), static_cast<std::uint16_t>(key.size()), buffer, sizeof buffer, &length, &status);
    return status == kGedHashFound ? std::string(buffer, length) : "<missing>";
  }

  GedHashTable table_{};
};

TEST_F(MemoryTableTest, CreateMakesAPrimeNumberOfEmptyBucketsWithinTheBudget) {
  gedhash_create(&table_, nullptr, 75, 90000);
  EXPECT_EQ(table_.bucket_count, 73u);
  EXPECT_EQ(table_.file_handle, 0);
  EXPECT_EQ(table_.temporary, 1);
  EXPECT_EQ(table_.file_name, "");
  EXPECT_EQ(table_.memory_limit, 65000u);  // capped
  EXPECT_EQ(table_.memory_left, 65000 - 4 * 73);
  EXPECT_EQ(table_.entry_count, 0u);
  EXPECT_EQ(find("anything"), "<missing>");
  EXPECT_TRUE(files_starting_with("GDH").empty());
}

TEST_F(MemoryTableTest, InsertReplaceDeleteAndCount) {
  gedhash_create(&table_, "", 33, 5000);
  EXPECT_EQ(insert("SMITH", "1234"), kGedHashInserted);
  EXPECT_EQ(table_.memory_left, 5000 - 4 * 31 - (5 + 4 + 16));
  EXPECT_EQ(insert("SMITH", "12"), kGedHashReplaced);  // shorter: in place
  EXPECT_EQ(find("SMITH"), "12");
  EXPECT_EQ(insert("SMITH", "123456789"), kGedHashReplaced);  // longer: a new data area
  EXPECT_EQ(find("SMITH"), "123456789");
  EXPECT_EQ(table_.memory_left, 5000 - 4 * 31 - (5 + 4 + 16) - 2 - 9);
  EXPECT_EQ(table_.entry_count, 1u);

  EXPECT_EQ(gedhash_delete(&table_, "SMITH", 5), 1);
  EXPECT_EQ(gedhash_delete(&table_, "SMITH", 5), 0);
  EXPECT_EQ(table_.entry_count, 0u);
  EXPECT_EQ(find("SMITH"), "<missing>");
}

TEST_F(MemoryTableTest, LengthZeroMeansATerminatedString) {
  gedhash_create(&table_, nullptr, 33, 5000);
  EXPECT_EQ(gedhash_insert(&table_, "A.surname", 0, "data", 0), kGedHashInserted);
  char buffer[16] = {};
  std::uint16_t length = 0;
  std::int16_t status = 0;
  gedhash_find(&table_, "A.surname", 10, buffer, sizeof buffer, &length, &status);  // terminator is part of the key
  EXPECT_EQ(status, kGedHashFound);
  EXPECT_EQ(length, 5);
  EXPECT_STREQ(buffer, "data");
  gedhash_find(&table_, "A.surname", 9, buffer, sizeof buffer, &length, &status);
  EXPECT_EQ(status, kGedHashNotFound);
}

TEST_F(MemoryTableTest, FindOfAMissingKeyLeavesTheCallersBufferAlone) {
  gedhash_create(&table_, nullptr, 33, 5000);
  insert("present", "x");
  char buffer[4] = {'k', 'e', 'e', 'p'};
  std::uint16_t length = 77;
  std::int16_t status = 0;
  EXPECT_EQ(gedhash_find(&table_, "absent", 6, buffer, sizeof buffer, &length, &status), nullptr);
  EXPECT_EQ(status, kGedHashNotFound);
  EXPECT_EQ(length, 77);
  EXPECT_EQ(std::string(buffer, 4), "keep");

  EXPECT_EQ(gedhash_find(nullptr, "absent", 6, buffer, sizeof buffer, &length, &status), nullptr);
  EXPECT_EQ(status, kGedHashNoTable);
}

TEST_F(MemoryTableTest, FindCopiesNoMoreThanTheBufferHolds) {
  gedhash_create(&table_, nullptr, 33, 5000);
  insert("key", "0123456789");
  char buffer[5] = {};
  std::uint16_t length = 0;
  std::int16_t status = 0;
  gedhash_find(&table_, "key", 3, buffer, 4, &length, &status);
  EXPECT_EQ(status, kGedHashFound);
  EXPECT_EQ(length, 10);  // the stored length: the caller sees that the data was cut
  EXPECT_EQ(std::string(buffer, 5), std::string("0123\0", 5));
}

TEST_F(MemoryTableTest, IterationVisitsBucketsInOrderAndEachChainNewestFirst) {
  gedhash_create(&table_, nullptr, 7, 5000);
  // With one digit and spread 7 over 7 buckets, key "n" goes to bucket n.
  table_.spread = 7;
  for (const char* key : {"5", "1", "15", "3"}) insert(key, std::string("data") + key);
  gedhash_rewind(&table_);
  std::vector<std::string> seen;
  char key[618];
  char data[618];
  std::uint16_t key_length = 0;
  std::uint16_t data_length = 0;
  while (gedhash_next(&table_, key, &key_length, data, &data_length) == 1) {
    seen.push_back(std::string(key, key_length) + "=" + std::string(data, data_length));
  }
  // 15 goes to bucket 15 mod 7 = 1, after 1 and so in front of it.
  EXPECT_EQ(seen, (std::vector<std::string>{"15=data15", "1=data1", "3=data3", "5=data5"}));
  EXPECT_EQ(gedhash_next(&table_, key, &key_length, data, &data_length), 0);
}

TEST_F(MemoryTableTest, OperationsSelectTheCallersPoolAgain) {
  MemoryPool* mine = pool_create(100, 0);
  pool_select(mine);
  gedhash_create(&table_, nullptr, 33, 5000);
  EXPECT_EQ(pool_current(), mine);
  insert("key", "value");
  find("key");
  gedhash_delete(&table_, "key", 3);
  EXPECT_EQ(pool_current(), mine);
  gedhash_destroy(&table_);
  EXPECT_EQ(pool_current(), mine);
  pool_destroy();
}

TEST_F(MemoryTableTest, ABudgetTooSmallForTheBucketArrayStartsOnATemporaryFile) {
  gedhash_create(&table_, nullptr, 31, 100);  // 100 - 4 x 31 < 1
  EXPECT_NE(table_.file_handle, 0);
  EXPECT_EQ(table_.file_name.rfind("GDH", 0), 0u);
  EXPECT_EQ(table_.file_name.size(), 9u);
  EXPECT_TRUE(files_starting_with("GDH").empty());  // the file has no name while it is used
  EXPECT_EQ(insert("key", "value"), kGedHashInserted);
  EXPECT_EQ(find("key"), "value");
  EXPECT_EQ(gedhash_destroy(&table_), 1);
  EXPECT_TRUE(files_starting_with("GDH").empty());
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(MemoryTableTest, ATemporaryFileLeavesNothingBehindWhenTheProgramIsKilled) {
  // kill -9 runs no exit handler: the file must already be nameless.
  EXPECT_EXIT(
      {
        GedHashTable left_open;
        gedhash_create(&left_open, nullptr, 31, 100);
        if (left_open.file_handle == 0) std::_Exit(2);
        std::raise(SIGKILL);
      },
      testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(files_starting_with("GDH").empty());
}

TEST_F(MemoryTableTest, ATableThatOutgrowsItsBudgetMovesToATemporaryFileWithEveryEntry) {
  gedhash_create(&table_, nullptr, 73, 30000);
  std::vector<std::string> ids;
  for (int i = 1; i <= 5000; ++i) ids.push_back("I" + std::to_string(i));
  int spilled_at = 0;
  for (const std::string& id : ids) {
    ASSERT_EQ(insert(id, "offset" + id), kGedHashInserted) << id;
    if (spilled_at == 0 && table_.file_handle != 0) spilled_at = static_cast<int>(table_.entry_count);
  }
  ASSERT_GT(spilled_at, 400);
  EXPECT_EQ(table_.bucket_count, 397u);  // largest prime at most min(entries, 400)
  EXPECT_EQ(table_.spread, 73u);         // the old bucket count: numeric spreading from now on
  EXPECT_EQ(table_.pool, nullptr);
  EXPECT_EQ(table_.entry_count, 5000u);
  EXPECT_TRUE(files_starting_with("GDH").empty());
  for (const std::string& id : ids) ASSERT_EQ(find(id), "offset" + id) << id;

  EXPECT_EQ(insert("I17", "replaced"), kGedHashReplaced);
  EXPECT_EQ(find("I17"), "replaced");
  EXPECT_EQ(gedhash_destroy(&table_), 1);
  EXPECT_TRUE(files_starting_with("GDH").empty());
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(MemoryTableTest, ASpilledTableThatSpreadsNumbersGetsBucketsForTheExpectedKeys) {
  // Numbers repeat every 65,536: the more keys are expected, the fewer numbers share a bucket,
  // so that a bucket holds about 16 keys.
  const std::pair<std::uint32_t, std::uint32_t> rows[] = {
      {10000, largest_prime_at_most(10000 / 16)},     // 16 numbers a bucket
      {100000, largest_prime_at_most(100000 / 10)},   // 10 numbers, 1.5 keys each
      {2000000, largest_prime_at_most(2000000)},      // one number a bucket, ~30 keys sharing it
  };
  for (auto [spread, buckets] : rows) {
    gedhash_create(&table_, nullptr, 73, 30000);
    table_.spread = spread;  // as a cross-reference index of a large file sets it
    for (int i = 1; insert("I" + std::to_string(i), "offset") == kGedHashInserted && table_.file_handle == 0; ++i) {
    }
    ASSERT_NE(table_.file_handle, 0);
    EXPECT_EQ(table_.bucket_count, buckets) << spread;
    EXPECT_EQ(table_.spread, spread);
    EXPECT_EQ(find("I1"), "offset");
    gedhash_destroy(&table_);
  }
  EXPECT_TRUE(files_starting_with("GDH").empty());
}

TEST_F(MemoryTableTest, ASpilledTableKeepsEveryEntryWhenItsCacheMustGiveUpBuckets) {
  // A cache of two buckets: nearly every operation writes one back and reads another. Values of
  // 50 and 60 bytes make chains of several buckets; deleting the 60-byte entries leaves free
  // slots that longer replacements of the others then take, in earlier buckets of their chains.
  gedhash_limit_bucket_cache(2);
  gedhash_create(&table_, nullptr, 7, 2000);
  std::vector<std::string> ids;
  for (int i = 1; i <= 3000; ++i) ids.push_back("ID" + std::to_string(i * 7919 % 10007));
  auto value = [](const std::string& id, std::size_t length) { return (id + std::string(length, '.')).substr(0, length); };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(insert(ids[i], value(ids[i], i % 3 == 1 ? 60 : 50)), kGedHashInserted) << ids[i];
  }
  ASSERT_NE(table_.file_handle, 0);
  for (std::size_t i = 1; i < ids.size(); i += 3) {
    ASSERT_EQ(gedhash_delete(&table_, ids[i].data(), static_cast<std::uint16_t>(ids[i].size())), 1);
  }
  for (std::size_t i = 0; i < ids.size(); i += 3) ASSERT_EQ(insert(ids[i], value(ids[i], 53)), kGedHashReplaced);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string expected = i % 3 == 0 ? value(ids[i], 53) : i % 3 == 1 ? "<missing>" : value(ids[i], 50);
    ASSERT_EQ(find(ids[i]), expected) << ids[i];
  }
  EXPECT_EQ(table_.entry_count, 2000u);
  gedhash_limit_bucket_cache(0);
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(MemoryTableTest, AnEntryTooLargeForAFileKeepsTheMemoryTableWhole) {
  gedhash_create(&table_, nullptr, 31, 2000);
  insert("small", "kept");
  const std::string large(1000, 'x');  // fits no bucket of a table file
  EXPECT_EQ(insert("large", large), kGedHashInserted);
  EXPECT_EQ(insert("larger", large), kGedHashFailed);  // would spill, and cannot be copied
  EXPECT_EQ(table_.file_handle, 0);
  EXPECT_EQ(find("small"), "kept");
  EXPECT_EQ(find("large"), large);
  EXPECT_TRUE(files_starting_with("GDH").empty());
}

}  // namespace
