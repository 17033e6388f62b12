/*
 * Implements the pool arena: pool_create makes the record and first block in one allocation,
 * pool_select sets the single current pool that every other function works on, and pool_alloc
 * bumps a pointer in the first block with room, adding a block when none has any. pool_reset frees
 * every block but the first and rewinds it. pool_destroy resets and then frees the first piece and
 * clears the current pool. pool_check is run before alloc and reset work and compares each block
 * header against itself.
 */
#include "gedlib/memory_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "gedlib/ged_error.h"

namespace {

// Shared by every function here; each one does nothing, or returns null, while it is null.
MemoryPool* g_current = nullptr;

constexpr std::uint32_t kHeaderSize = sizeof(PoolBlock);
// The first block's data area is capped so that its header and data stay within kPoolBlockLimit.
constexpr std::uint32_t kLargestData = kPoolBlockLimit - kHeaderSize;

// For example 7 becomes 8 and 8 stays 8.
std::uint32_t round_up_even(std::uint32_t size) { return size + (size & 1u); }

std::uint32_t round_up_aligned(std::uint32_t size) {
  // With an alignment of 8, a request of 13 becomes (13 + 7) & ~7 = 16.
  return (size + kPoolAlignment - 1) & ~(kPoolAlignment - 1);
}

// Lays a fresh block header at memory, with a data area of size bytes right behind it.
PoolBlock* init_block(void* memory, std::uint32_t size) {
  auto* block = new (memory) PoolBlock;
  block->size = size;
  block->room = size;
  block->start = reinterpret_cast<char*>(block) + kHeaderSize;
  block->next_free = block->start;
  block->end = block->start + size;
  block->next = nullptr;
  return block;
}

bool block_is_consistent(const PoolBlock& block) {
  const char* behind_header = reinterpret_cast<const char*>(&block) + kHeaderSize;
  // A header is consistent when its data area starts right behind it, end is start plus size, room
  // does not exceed size, and next_free has moved forward by exactly the bytes handed out.
  return block.start == behind_header && block.end == block.start + block.size &&
         block.room <= block.size && block.next_free == block.start + (block.size - block.room);
}

// The first block in chain order with room for size bytes, or null.
PoolBlock* block_with_room(PoolBlock* block, std::uint32_t size) {
  // First fit in chain order, so the first block is tried before every further one.
  for (; block != nullptr; block = block->next) {
    if (block->room >= size) return block;
  }
  return nullptr;
}

}  // namespace

MemoryPool* pool_create(std::uint16_t block_size, std::uint16_t item_size) {
  // A block_size of 65535 rounds up to 65536, which is over kLargestData, so creation fails with
  // the same error as a failed malloc.
  const std::uint32_t data_size = round_up_even(block_size);
  void* memory = nullptr;
  if (data_size <= kLargestData) memory = std::malloc(sizeof(MemoryPool) + kHeaderSize + data_size);
  if (memory == nullptr) {
    ged_error(GED_ERR_POOL_CREATE, nullptr);
    return nullptr;
  }
  auto* pool = new (memory) MemoryPool;
  pool->alloc = pool_alloc;
  pool->reset = pool_reset;
  pool->destroy = pool_destroy;
  pool->block_size = static_cast<std::uint16_t>(data_size);
  pool->item_size = static_cast<std::uint16_t>(round_up_even(item_size));
  pool->first_block = init_block(static_cast<char*>(memory) + sizeof(MemoryPool), data_size);
  return pool;
}

MemoryPool* pool_current() { return g_current; }

MemoryPool* pool_select(MemoryPool* pool) {
  g_current = pool;
  return pool;
}

void* pool_alloc(std::uint32_t size) {
  if (g_current == nullptr) return nullptr;
  pool_check();
  // The limit is checked before rounding.
  if (size > kPoolLargestAllocation) {
    ged_error(GED_ERR_POOL_GROW, nullptr);
    return nullptr;
  }
  size = round_up_aligned(size);

  PoolBlock* first = g_current->first_block;
  PoolBlock* block = block_with_room(first, size);
  if (block == nullptr) {
    // For example, with a block_size of 4096, a request for 10000 bytes gets a block of 10000
    // bytes and a request for 100 bytes gets one of 4096. Linking the new block behind the first
    // keeps first_block unchanged.
    const std::uint32_t data_size = size > g_current->block_size ? size : g_current->block_size;
    void* memory = std::malloc(kHeaderSize + data_size);
    if (memory == nullptr) {
      ged_error(GED_ERR_POOL_GROW, nullptr);
      return nullptr;
    }
    block = init_block(memory, data_size);
    block->next = first->next;
    first->next = block;
  }

  void* result = block->next_free;
  block->next_free += size;
  block->room -= size;
  return result;
}

std::int16_t pool_reset() {
  if (g_current == nullptr) return 0;
  pool_check();
  PoolBlock* first = g_current->first_block;
  // The first block is part of the pool's own piece, so it is only rewound and never freed.
  first->next_free = first->start;
  for (PoolBlock* block = first->next; block != nullptr;) {
    PoolBlock* next = block->next;
    // A block whose bookkeeping is damaged (already reported) is not trusted with its own size.
    if (block_is_consistent(*block)) std::memset(static_cast<void*>(block), 0, kHeaderSize + block->size);
    std::free(block);
    block = next;
  }
  first->next = nullptr;
  // Rewinding next_free and restoring room together keep the first block consistent.
  first->room = first->size;
  return 1;
}

void pool_destroy() {
  if (g_current == nullptr) return;
  pool_reset();
  MemoryPool* pool = g_current;
  // The same size pool_create allocated, found again from the first block's size.
  const std::size_t piece = sizeof(MemoryPool) + kHeaderSize + pool->first_block->size;
  std::memset(static_cast<void*>(pool), 0, piece);
  std::free(pool);
  // The pool is gone: leaving it current would hand its freed memory to the next allocation.
  g_current = nullptr;
}

void pool_check() {
  if (g_current == nullptr) return;
  for (PoolBlock* block = g_current->first_block; block != nullptr; block = block->next) {
    // Each bad block is reported and checking goes on; nothing is repaired.
    if (!block_is_consistent(*block)) ged_error(GED_ERR_POOL_CORRUPT, nullptr);
  }
}
