// The hash table's disk mode, byte for byte: every expected file is built here from the format's
// offsets, independently of the code that writes it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gedlib/ged_file.h"
#include "gedlib/gedhash.h"
#include "gedlib/gedhash_internal.h"
#include "tests/support/test_support.h"

namespace {

using test_support::Bytes;
using test_support::read_bytes;
using test_support::write_bytes;

constexpr std::uint32_t kBuckets = 101;
constexpr std::size_t kBucketSize = 617;
constexpr std::size_t kNewFileSize = 305 + 617 * kBuckets;  // 62622
constexpr std::uint32_t kBucket = 2;  // where the keys of these tests go
const char* const kName = "yourDB.hsh";

std::uint32_t bucket_start(std::uint32_t bucket) { return 305 + 617 * bucket; }

void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<unsigned char>(value);
  bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}
void put(Bytes& bytes, std::size_t at, const Bytes& what) { std::copy(what.begin(), what.end(), bytes.begin() + at); }

Bytes entry(std::uint16_t key_length, std::uint16_t data_length, std::uint32_t slot) {
  Bytes bytes(8);
  put16(bytes, 0, key_length);
  put16(bytes, 2, data_length);
  put32(bytes, 4, slot);
  return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The first 305 bytes of a named table file of kBuckets buckets.
Bytes header(std::int16_t handle, std::uint32_t entry_count, const char* name = kName,
             std::uint32_t buckets = kBuckets) {
  Bytes bytes(305, 0);
  put(bytes, 0, text("GED_HASH_TAB 1\n"));
  put32(bytes, 15, buckets);
  put(bytes, 47, text(name));
  put16(bytes, 167, 0);  // temporary: a named file stays
  put16(bytes, 169, static_cast<std::uint16_t>(handle));
  put32(bytes, 301, entry_count);
  return bytes;
}

// The keys of these tests: 4 bytes, all going to bucket kBucket of kBuckets.
std::vector<Bytes> keys_in_bucket(std::size_t count) {
  std::vector<Bytes> keys;
  for (std::uint32_t i = 0; keys.size() < count; ++i) {
    Bytes key(4);
    put32(key, 0, i);
    if (gedhash_bucket_of(key.data(), 4, kBuckets, 0) == kBucket) keys.push_back(key);
  }
  return keys;
}

class DiskTableTest : public test_support::TempDirTest {
 protected:
  void TearDown() override {
    if (table_.file_handle != 0) gedhash_close(&table_);
    TempDirTest::TearDown();
  }

  void create(std::uint32_t buckets = kBuckets) { gedhash_create(&table_, kName, buckets, 8000); }

  std::int16_t insert(const Bytes& key, const Bytes& data) {
    return gedhash_insert(&table_, key.data(), static_cast<std::uint16_t>(key.size()), data.data(),
                          static_cast<std::uint16_t>(data.size()));
  }

  // The stored data, or "<missing>" as bytes.
  Bytes find(const Bytes& key) {
    unsigned char buffer[700];
    std::uint16_t length = 0;
    std::int16_t status = 0;
    gedhash_find(&table_, key.data(), static_cast<std::uint16_t>(key.size()), buffer, sizeof buffer, &length, &status);
    if (status != kGedHashFound) return text("<missing>");
    return Bytes(buffer, buffer + length);
  }

  // The bucket's bytes in the file.
  Bytes bucket_bytes(std::uint32_t offset) {
    const Bytes file = read_bytes(kName);
    return Bytes(file.begin() + offset, file.begin() + offset + kBucketSize);
  }

  // A bucket holding the given bytes from its start, zeros behind them.
  static Bytes bucket_of(const Bytes& content) {
    Bytes bytes(kBucketSize, 0);
    put(bytes, 0, content);
    return bytes;
  }

  GedHashTable table_{};
};

TEST_F(DiskTableTest, ANewFileIsTheMagicTheRecordAndZeroedBuckets) {
  create();
  ASSERT_NE(table_.file_handle, 0);
  Bytes expected(kNewFileSize, 0);
  put(expected, 0, header(table_.file_handle, 0));
  EXPECT_EQ(read_bytes(kName), expected);
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(DiskTableTest, OneEntry) {
  create();
  const Bytes key = {1, 2, 3, 4};
  ASSERT_EQ(gedhash_bucket_of(key.data(), 4, kBuckets, 0), kBucket);
  EXPECT_EQ(insert(key, {0xAA, 0xBB, 0xCC, 0xDD}), kGedHashInserted);

  Bytes expected(kNewFileSize, 0);
  put(expected, 0, header(table_.file_handle, 0));  // the header is written at close
  put(expected, bucket_start(kBucket), entry(4, 4, 8) + key + Bytes{0xAA, 0xBB, 0xCC, 0xDD});
  EXPECT_EQ(read_bytes(kName), expected);

  const std::int16_t handle = table_.file_handle;
  EXPECT_EQ(gedhash_close(&table_), 0);
  put(expected, 0, header(handle, 1));
  EXPECT_EQ(read_bytes(kName), expected);
}

TEST_F(DiskTableTest, AFullBucketIsContinuedInOneOverflowBucketAtTheEnd) {
  create();
  const std::vector<Bytes> keys = keys_in_bucket(39);
  // Entries of 4 + 4 bytes take 16 bytes each; appending needs position + 8 + 23 < 617, so
  // positions 0 to 576 take 37 entries.
  Bytes main_content;
  for (std::size_t i = 0; i < 37; ++i) {
    ASSERT_EQ(insert(keys[i], {static_cast<unsigned char>(i), 0, 0, 0}), kGedHashInserted);
    main_content = main_content + entry(4, 4, 8) + keys[i] + Bytes{static_cast<unsigned char>(i), 0, 0, 0};
  }
  EXPECT_EQ(read_bytes(kName).size(), kNewFileSize);

  ASSERT_EQ(insert(keys[37], {37, 0, 0, 0}), kGedHashInserted);
  EXPECT_EQ(read_bytes(kName).size(), kNewFileSize + 617);
  EXPECT_EQ(bucket_bytes(bucket_start(kBucket)), bucket_of(main_content + entry(0, 2, kNewFileSize)));
  EXPECT_EQ(bucket_bytes(kNewFileSize), bucket_of(entry(4, 4, 8) + keys[37] + Bytes{37, 0, 0, 0}));

  ASSERT_EQ(insert(keys[38], {38, 0, 0, 0}), kGedHashInserted);  // goes behind it, no new bucket
  EXPECT_EQ(read_bytes(kName).size(), kNewFileSize + 617);
  EXPECT_EQ(bucket_bytes(kNewFileSize), bucket_of(entry(4, 4, 8) + keys[37] + Bytes{37, 0, 0, 0} +
                                                  entry(4, 4, 8) + keys[38] + Bytes{38, 0, 0, 0}));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(find(keys[i]), (Bytes{static_cast<unsigned char>(i), 0, 0, 0})) << i;
  }
}

TEST_F(DiskTableTest, AReplacementThatFitsItsSlotIsWrittenInPlace) {
  create();
  const Bytes key = keys_in_bucket(1)[0];
  insert(key, text("ABCD"));
  EXPECT_EQ(insert(key, text("XY")), kGedHashReplaced);
  // The slot keeps its size; the bytes behind the new data stay as they were.
  EXPECT_EQ(bucket_bytes(bucket_start(kBucket)), bucket_of(entry(4, 2, 8) + key + text("XYCD")));
  EXPECT_EQ(find(key), text("XY"));
  EXPECT_EQ(table_.entry_count, 1u);
}

TEST_F(DiskTableTest, ALongerReplacementGoesToTheBestFittingEarlierFreeSlot) {
  create();
  const std::vector<Bytes> keys = keys_in_bucket(3);
  const Bytes& x = keys[0];
  const Bytes& y = keys[1];
  const Bytes& a = keys[2];
  insert(x, text("xxxxxxxxxxxxxxxx"));  // slot 20
  insert(y, text("yyyyyyyyyy"));        // slot 14
  insert(a, text("aaaa"));              // slot 8
  EXPECT_EQ(gedhash_delete(&table_, x.data(), 4), 1);
  EXPECT_EQ(gedhash_delete(&table_, y.data(), 4), 1);

  // a with 10 bytes of data needs 14: x's slot would spare 6, y's spares nothing.
  EXPECT_EQ(insert(a, text("AAAAAAAAAA")), kGedHashReplaced);
  EXPECT_EQ(bucket_bytes(bucket_start(kBucket)),
            bucket_of(entry(0, 1, 20) + x + text("xxxxxxxxxxxxxxxx") +  // still free
                      entry(4, 10, 14) + a + text("AAAAAAAAAA") +        // a, in y's slot
                      entry(0, 1, 8) + a + text("aaaa")));               // a's old slot, freed
  EXPECT_EQ(find(a), text("AAAAAAAAAA"));
}

TEST_F(DiskTableTest, ALongerReplacementWithoutAnEarlierFreeSlotTakesALaterOneOrTheEnd) {
  create();
  const std::vector<Bytes> keys = keys_in_bucket(3);
  const Bytes& a = keys[0];
  const Bytes& b = keys[1];
  const Bytes& c = keys[2];
  insert(a, text("aaaa"));          // slot 8
  insert(b, text("bbbbbbbbbbbb"));  // slot 16
  insert(c, text("cc"));            // slot 6
  gedhash_delete(&table_, b.data(), 4);

  EXPECT_EQ(insert(a, text("AAAAAAAAAA")), kGedHashReplaced);  // needs 14: b's freed slot, later on
  EXPECT_EQ(insert(c, text("CCCCCC")), kGedHashReplaced);      // needs 10: nothing free fits, the end
  EXPECT_EQ(bucket_bytes(bucket_start(kBucket)),
            bucket_of(entry(0, 1, 8) + a + text("aaaa") +
                      entry(4, 10, 16) + a + text("AAAAAAAAAAbb") +
                      entry(0, 1, 6) + c + text("cc") +
                      entry(4, 6, 10) + c + text("CCCCCC")));
  EXPECT_EQ(table_.entry_count, 2u);
}

TEST_F(DiskTableTest, AnEntryOf617BytesIsAcceptedAnd618IsRefused) {
  create();
  const Bytes key = keys_in_bucket(1)[0];
  const Bytes too_large(598, 'x');  // 4 + 598 + 16 = 618
  EXPECT_EQ(insert(key, too_large), kGedHashFailed);
  EXPECT_EQ(read_bytes(kName).size(), kNewFileSize);
  EXPECT_TRUE(take_errors().empty());  // refused without a report

  const Bytes largest(597, 'y');  // 4 + 597 + 16 = 617: appending needs 0 + 601 + 23 < 617, so it
  EXPECT_EQ(insert(key, largest), kGedHashInserted);  // lands at byte 0 of an overflow bucket
  EXPECT_EQ(bucket_bytes(bucket_start(kBucket)), bucket_of(entry(0, 2, kNewFileSize)));
  EXPECT_EQ(bucket_bytes(kNewFileSize), bucket_of(entry(4, 597, 601) + key + largest));
  EXPECT_EQ(find(key), largest);
}

TEST_F(DiskTableTest, AFileWithoutTheMagicBecomesAnEmptyTable) {
  for (const std::size_t size : {std::size_t{70000}, std::size_t{400}, std::size_t{10}}) {
    write_bytes(kName, Bytes(size, 0xFF));
    create();
    Bytes expected(kNewFileSize, 0);
    put(expected, 0, header(table_.file_handle, 0));
    EXPECT_EQ(read_bytes(kName), expected) << size;
    gedhash_close(&table_);
  }
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(DiskTableTest, ReopeningKeepsTheContentsAndTheStoredBucketCount) {
  create();
  const std::vector<Bytes> keys = keys_in_bucket(3);
  for (const Bytes& key : keys) insert(key, key + key);
  EXPECT_EQ(gedhash_close(&table_), 0);
  const Bytes closed = read_bytes(kName);

  gedhash_create(&table_, kName, 53, 8000);  // the stored count wins over the request
  EXPECT_EQ(table_.bucket_count, kBuckets);
  EXPECT_EQ(table_.entry_count, 3u);
  for (const Bytes& key : keys) EXPECT_EQ(find(key), key + key);
  EXPECT_EQ(read_bytes(kName), closed);  // opening changes nothing
}

// A named table whose buckets are kept in memory leaves the same file, once closed, as one that
// writes every change at once: new and reopened, chains grown into overflow buckets, entries
// replaced and deleted, and with a cache so small that it must give buckets back meanwhile.
TEST_F(DiskTableTest, BucketsKeptInMemoryLeaveTheSameFile) {
  const std::vector<Bytes> keys = keys_in_bucket(40);
  // Enough entries for overflow buckets, replacements that fit and do not, and deletions.
  const auto change = [&](int round) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if ((i + static_cast<std::size_t>(round)) % 3 == 0) {
        gedhash_delete(&table_, keys[i].data(), 4);
      } else {
        insert(keys[i], Bytes(20 + 7 * ((i * 5 + static_cast<std::size_t>(round)) % 9), static_cast<unsigned char>(i)));
      }
    }
  };
  const auto run = [&](bool cached, std::size_t cache_buckets) {
    std::remove(kName);
    gedhash_limit_bucket_cache(cache_buckets);
    for (int round = 0; round < 3; ++round) {  // made, then reopened twice
      create();
      if (cached) gedhash_cache_buckets(&table_);
      change(round);
      EXPECT_EQ(gedhash_close(&table_), 0);
    }
    gedhash_limit_bucket_cache(0);
    return read_bytes(kName);
  };
  const Bytes direct = run(false, 0);
  ASSERT_GT(direct.size(), kNewFileSize);  // overflow buckets were added
  EXPECT_TRUE(run(true, 0) == direct);
  EXPECT_TRUE(run(true, 2) == direct);
}

TEST_F(DiskTableTest, APathLongerThanTheHeaderFieldWorksWhole) {
  std::string directory = ".";
  for (int i = 0; i < 6; ++i) {
    directory += "/a-directory-name-of-thirty-chars";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  }
  const std::string path = directory + "/yourDB.hsh";
  ASSERT_GT(path.size(), 150u);
  gedhash_create(&table_, path.c_str(), kBuckets, 8000);
  const Bytes key = {1, 2, 3, 4};
  EXPECT_EQ(insert(key, key), kGedHashInserted);
  EXPECT_EQ(gedhash_close(&table_), 0);
  const Bytes file = read_bytes(path);
  EXPECT_EQ(std::string(file.begin() + 47, file.begin() + 47 + 119), path.substr(0, 119));  // what fits
  EXPECT_EQ(file[47 + 119], 0);
  gedhash_create(&table_, path.c_str(), kBuckets, 8000);
  EXPECT_EQ(find(key), key);
  EXPECT_EQ(gedhash_destroy(&table_), 1);
  EXPECT_FALSE(test_support::file_exists(path));
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(DiskTableTest, DestroyRemovesANamedFileAndCloseKeepsIt) {
  create();
  EXPECT_EQ(gedhash_close(&table_), 0);
  EXPECT_TRUE(test_support::file_exists(kName));
  create();
  EXPECT_EQ(gedhash_destroy(&table_), 1);
  EXPECT_FALSE(test_support::file_exists(kName));
  EXPECT_EQ(gedhash_close(&table_), -1);  // nothing is left to close
}

TEST_F(DiskTableTest, FindOfAMissingKeyClearsTheBuffer) {
  create();
  unsigned char buffer[4] = {9, 9, 9, 9};
  std::uint16_t length = 77;
  std::int16_t status = 0;
  EXPECT_EQ(gedhash_find(&table_, "none", 4, buffer, sizeof buffer, &length, &status), buffer);
  EXPECT_EQ(status, kGedHashNotFound);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 9);
}

// Disk operations cost one read per bucket visited and one write per bucket modified.
TEST_F(DiskTableTest, EachBucketIsReadOnceAndWrittenOnlyWhenChanged) {
  create();
  const std::vector<Bytes> keys = keys_in_bucket(38);
  auto cost = [](auto&& operation) {
    const GedIoCounters before = ged_io_counters();
    operation();
    const GedIoCounters after = ged_io_counters();
    return std::make_pair(after.reads - before.reads, after.writes - before.writes);
  };
  using Cost = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(cost([&] { insert(keys[0], keys[0]); }), Cost(1, 1));
  EXPECT_EQ(cost([&] { find(keys[0]); }), Cost(1, 0));
  EXPECT_EQ(cost([&] { find(keys[1]); }), Cost(1, 0));  // missing
  for (int i = 1; i < 37; ++i) insert(keys[i], keys[i]);
  EXPECT_EQ(cost([&] { insert(keys[37], keys[37]); }), Cost(1, 2));  // the bucket and its overflow
  EXPECT_EQ(cost([&] { find(keys[37]); }), Cost(2, 0));
  EXPECT_EQ(cost([&] { gedhash_delete(&table_, keys[37].data(), 4); }), Cost(2, 1));
}

// A damaged file fails the operation with the error number; nothing is read or written outside
// the buckets and no chain is followed for ever.
class DamagedTableTest : public DiskTableTest {
 protected:
  // A closed table whose bucket kBucket holds one entry and continues in one overflow bucket
  // holding keys_[37] and keys_[38].
  void SetUp() override {
    DiskTableTest::SetUp();
    create();
    keys_ = keys_in_bucket(39);
    for (const Bytes& key : keys_) insert(key, key);
    gedhash_close(&table_);
    take_errors();
  }

  void patch(std::size_t at, const Bytes& bytes) {
    Bytes file = read_bytes(kName);
    put(file, at, bytes);
    write_bytes(kName, file);
  }

  void reopen() {
    gedhash_create(&table_, kName, kBuckets, 8000);
    ASSERT_TRUE(take_errors().empty());
  }

  // Every operation on a key of the damaged chain fails with the given error.
  void expect_operations_fail(const Bytes& key, int error) {
    EXPECT_EQ(find(key), text("<missing>"));
    EXPECT_EQ(take_errors(), std::vector<int>{error});
    EXPECT_EQ(insert(key, text("new data")), kGedHashFailed);
    EXPECT_EQ(take_errors(), std::vector<int>{error});
    EXPECT_EQ(gedhash_delete(&table_, key.data(), 4), 0);
    EXPECT_EQ(take_errors(), std::vector<int>{error});
  }

  static constexpr std::uint32_t kContinuation = 305 + 617 * kBucket + 37 * 16;
  std::vector<Bytes> keys_;
};

TEST_F(DamagedTableTest, AnUnknownMarker) {
  patch(kContinuation, entry(0, 7, 0));
  reopen();
  find(keys_[38]);
  EXPECT_EQ(take_error_words(), std::vector<std::string>{"403: a damaged bucket chain in yourDB.hsh"});
  expect_operations_fail(keys_[38], 403);
  EXPECT_EQ(find(keys_[0]), keys_[0]);  // entries before the damage are still found
}

TEST_F(DamagedTableTest, AnEntryRunningPastItsBucket) {
  patch(bucket_start(kBucket) + 36 * 16, entry(4, 4, 200));
  reopen();
  expect_operations_fail(keys_[38], 403);
}

TEST_F(DamagedTableTest, AContinuationPastTheEndOfTheFile) {
  ASSERT_EQ(truncate(kName, kNewFileSize + 100), 0);  // the overflow bucket is cut short
  reopen();
  expect_operations_fail(keys_[38], 402);
}

TEST_F(DamagedTableTest, AContinuationBackIntoItsOwnChain) {
  const Bytes absent = keys_in_bucket(40).back();  // its search walks the whole chain
  patch(kNewFileSize + 2 * 16, entry(0, 2, bucket_start(kBucket)));  // overflow back to the start
  reopen();
  expect_operations_fail(absent, 403);
  gedhash_close(&table_);

  patch(kNewFileSize + 2 * 16, entry(0, 2, kNewFileSize));  // the overflow bucket to itself
  reopen();
  expect_operations_fail(absent, 403);
}

TEST_F(DamagedTableTest, AContinuationIntoTheHeader) {
  patch(kContinuation, entry(0, 2, 100));
  reopen();
  expect_operations_fail(keys_[38], 403);
}

TEST_F(DamagedTableTest, AFileShorterThanItsBuckets) {
  ASSERT_EQ(truncate(kName, 305 + 617), 0);  // only bucket 0 is left
  reopen();
  find(keys_[0]);
  EXPECT_EQ(take_error_words(), std::vector<std::string>{"402: cannot read yourDB.hsh: the file ends inside a bucket"});
  expect_operations_fail(keys_[0], 402);
}

TEST_F(DamagedTableTest, AHeaderWithoutBuckets) {
  patch(15, {0, 0, 0, 0});
  gedhash_create(&table_, kName, kBuckets, 8000);
  EXPECT_EQ(take_error_words(), std::vector<std::string>{"402: cannot read yourDB.hsh: the table's header is damaged"});
  EXPECT_EQ(insert(keys_[0], keys_[0]), kGedHashFailed);
}

}  // namespace
