/*
 * Tests of the pool allocator, which acts on whichever pool is current: pool_create builds a pool
 * without selecting it, pool_select makes it current, and pool_alloc, pool_reset, pool_check and
 * pool_destroy then take no pool argument. The fixture sends error reports into g_reported through
 * ged_set_error_handler, so tests compare error numbers instead of printed text, and TearDown
 * destroys the pool still current. Tests read each PoolBlock's size, room, start, next_free, end
 * and next directly to pin where every allocation lands in the chain.
 */
#include "gedlib/memory_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "gedlib/ged_error.h"

namespace {

// Error numbers in the order the handler received them; SetUp empties it so each test sees only
// its own reports.
std::vector<int> g_reported;

// Records the number and returns 1; the node argument is not used.
std::int16_t record_error(std::int16_t number, GedNode*) {
  g_reported.push_back(number);
  return 1;
}

// Counts blocks by following next from first_block until it is null.
int block_count(const MemoryPool* pool) {
  int count = 0;
  for (const PoolBlock* block = pool->first_block; block != nullptr; block = block->next) ++count;
  return count;
}

// A pool made current for the test, destroyed afterwards; errors are recorded, not printed.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reported.clear();
    ged_set_error_handler(record_error);
  }
  void TearDown() override {
    // pool_destroy frees only the current pool, so a test that creates a second pool selects the
    // one it leaves behind before it ends.
    if (pool_current() != nullptr) pool_destroy();
    // Replaces record_error so that later tests do not append to g_reported.
    ged_set_error_handler(nullptr);
  }
  // Returns what pool_select returns, which is the pool passed in (checked in
  // SelectSwitchesBetweenPools).
  MemoryPool* make_current(std::uint16_t block_size, std::uint16_t item_size = 0) {
    return pool_select(pool_create(block_size, item_size));
  }
};

TEST_F(PoolTest, CreateFillsRecordAndFirstBlockButDoesNotSelect) {
  // The odd sizes 1999 and 27 show the rounding up to the next even number: 2000 and 28.
  MemoryPool* pool = pool_create(1999, 27);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool_current(), nullptr);
  EXPECT_EQ(pool->block_size, 2000);  // sizes rounded up to even
  EXPECT_EQ(pool->item_size, 28);
  EXPECT_EQ(pool->alloc, &pool_alloc);
  EXPECT_EQ(pool->reset, &pool_reset);
  EXPECT_EQ(pool->destroy, &pool_destroy);
  const PoolBlock* first = pool->first_block;
  EXPECT_EQ(first->size, 2000u);
  EXPECT_EQ(first->room, 2000u);
  // The data area sits right behind the header in the same allocation, so start is the block's own
  // address plus sizeof(PoolBlock).
  EXPECT_EQ(first->start, reinterpret_cast<const char*>(first) + sizeof(PoolBlock));
  EXPECT_EQ(first->next_free, first->start);
  EXPECT_EQ(first->end, first->start + 2000);
  EXPECT_EQ(first->next, nullptr);
  // Selected only now, so that TearDown destroys it.
  pool_select(pool);
}

TEST_F(PoolTest, SizeZeroTakesNothingAndOddSizesAreRoundedUp) {
  MemoryPool* pool = make_current(2000);
  PoolBlock* first = pool->first_block;
  // A request of 0 returns the next free address without moving it, so room stays 2000.
  EXPECT_EQ(pool_alloc(0), first->start);
  EXPECT_EQ(first->room, 2000u);
  char* five = static_cast<char*>(pool_alloc(5));
  EXPECT_EQ(five, first->start);
  // The 5 bytes take kPoolAlignment bytes of room, so the following 1-byte request lands exactly
  // kPoolAlignment further on.
  EXPECT_EQ(first->room, 2000u - kPoolAlignment);
  EXPECT_EQ(pool_alloc(1), five + kPoolAlignment);
  EXPECT_TRUE(g_reported.empty());
}

TEST_F(PoolTest, LaterRequestsAreServedByTheEarliestBlockWithRoom) {
  MemoryPool* pool = make_current(2000);
  PoolBlock* first = pool->first_block;
  char* a = static_cast<char*>(pool_alloc(1500));
  char* b = static_cast<char*>(pool_alloc(1500));  // no room left in the first block
  ASSERT_EQ(block_count(pool), 2);
  PoolBlock* second = first->next;
  EXPECT_EQ(a, first->start);
  EXPECT_EQ(b, second->start);
  EXPECT_EQ(second->size, 2000u);
  char* c = static_cast<char*>(pool_alloc(400));  // 500 bytes are still free in the first block
  // 1500 was rounded to 1504, leaving 496 bytes in the first block; 400 fits there, so the earlier
  // block is used rather than the newest.
  EXPECT_EQ(c, first->start + 1504);
  EXPECT_EQ(first->room, 2000u - 1504 - 400);
  EXPECT_EQ(second->room, 2000u - 1504);
}

TEST_F(PoolTest, ALargeRequestGetsABlockOfItsOwnSizeLinkedSecond) {
  MemoryPool* pool = make_current(2000);
  pool_alloc(1800);
  pool_alloc(1800);  // block two
  PoolBlock* block_two = pool->first_block->next;
  // 3000 is larger than the pool's block size, so it gets a block of exactly 3000 with no room
  // left, linked behind the first block and ahead of block_two.
  char* large = static_cast<char*>(pool_alloc(3000));
  PoolBlock* linked_second = pool->first_block->next;
  EXPECT_EQ(linked_second->size, 3000u);
  EXPECT_EQ(linked_second->room, 0u);
  EXPECT_EQ(large, linked_second->start);
  EXPECT_EQ(linked_second->next, block_two);
  EXPECT_EQ(block_count(pool), 3);
}

TEST_F(PoolTest, ResetKeepsOnlyTheFirstBlockAndStartsOver) {
  MemoryPool* pool = make_current(2000);
  void* first_allocation = pool_alloc(100);
  // 100 plus 1950 cannot share a 2000-byte block, and 5000 needs a block of its own: three blocks.
  pool_alloc(1950);
  pool_alloc(5000);
  ASSERT_EQ(block_count(pool), 3);
  EXPECT_EQ(pool_reset(), 1);
  EXPECT_EQ(block_count(pool), 1);
  EXPECT_EQ(pool->first_block->room, 2000u);
  // After the reset the first block is empty again, so the next allocation reuses the very first
  // address.
  EXPECT_EQ(pool_alloc(10), first_allocation);
  EXPECT_TRUE(g_reported.empty());
}

TEST_F(PoolTest, WithoutACurrentPoolNothingHappensAndNothingIsReported) {
  // No current pool is no error: alloc gives null, reset gives 0, and nothing is reported.
  pool_select(nullptr);
  EXPECT_EQ(pool_alloc(10), nullptr);
  EXPECT_EQ(pool_reset(), 0);
  EXPECT_TRUE(g_reported.empty());
}

TEST_F(PoolTest, DestroyLeavesNoCurrentPool) {
  make_current(500);
  // 800 is larger than the 500-byte blocks, so the chain destroyed here holds an oversized block
  // too.
  pool_alloc(800);
  pool_destroy();
  EXPECT_EQ(pool_current(), nullptr);
  EXPECT_EQ(pool_alloc(8), nullptr);
}

TEST_F(PoolTest, SelectSwitchesBetweenPools) {
  MemoryPool* one = pool_create(100, 0);
  MemoryPool* two = pool_create(100, 0);
  EXPECT_EQ(pool_select(one), one);
  void* from_one = pool_alloc(8);
  pool_select(two);
  void* from_two = pool_alloc(8);
  EXPECT_EQ(from_one, one->first_block->start);
  EXPECT_EQ(from_two, two->first_block->start);
  pool_destroy();
  // two was current and is gone; selecting one makes TearDown free it.
  pool_select(one);
}

TEST_F(PoolTest, BlocksBeyondTheLimitCannotBeHad) {
  // Header and data of a pool's own blocks must fit into 65,535 bytes.
  EXPECT_EQ(pool_create(65534, 0), nullptr);
  // Error 2 is reported for the block size that cannot fit.
  EXPECT_EQ(g_reported, std::vector<int>{2});
  g_reported.clear();

  // A single allocation above that gets a block of its own size, up to a few megabytes.
  MemoryPool* pool = make_current(65000);
  ASSERT_NE(pool, nullptr);
  char* large = static_cast<char*>(pool_alloc(1 << 20));
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(pool->first_block->next->size, 1u << 20);
  // Writing the last byte checks that the whole megabyte really belongs to the allocation.
  large[(1 << 20) - 1] = 'x';
  EXPECT_EQ(pool_alloc(kPoolLargestAllocation + 1), nullptr);
  EXPECT_EQ(pool_alloc(0xFFFFFFFFu), nullptr);
  // Each refused request reports error 3 once and returns null.
  EXPECT_EQ(g_reported, (std::vector<int>{3, 3}));
  EXPECT_EQ(block_count(pool), 2);  // the chain is left as it was
}

TEST_F(PoolTest, CheckReportsEveryInconsistentBlockOnce) {
  MemoryPool* pool = make_current(100);
  pool_alloc(80);
  pool_alloc(80);
  // 80 bytes in a 100-byte block leave 20, so each 80-byte request opens a new block.
  pool_alloc(80);  // three blocks
  PoolBlock* second = pool->first_block->next;
  PoolBlock* third = second->next;
  second->room -= 8;        // next_free no longer matches room
  third->end += 2;          // end no longer start + size
  // Blocks two and three are inconsistent, so error 1 is reported twice, once for each.
  pool_check();
  EXPECT_EQ(g_reported, (std::vector<int>{1, 1}));

  g_reported.clear();
  pool_alloc(8);  // allocation checks first, and goes on
  EXPECT_EQ(g_reported, (std::vector<int>{1, 1}));
  // The fields are restored so that the chain is consistent again when TearDown destroys the pool.
  second->room += 8;
  third->end -= 2;
}

TEST_F(PoolTest, AllocationsAreAlignedForPointers) {
  make_current(1000);
  // Odd sizes in a row: each returned address must still be a multiple of alignof(void*), so every
  // request's rounding keeps the next one aligned.
  for (std::uint32_t size : {1u, 3u, 7u, 13u, 2u}) {
    auto address = reinterpret_cast<std::uintptr_t>(pool_alloc(size));
    EXPECT_EQ(address % alignof(void*), 0u) << "after a request of " << size;
  }
}

}  // namespace
