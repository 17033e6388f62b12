// Memory pools: the GEDCOM library's arenas.
//
// The library never frees single objects. Record trees, their text and in-memory hash tables are
// carved out of a pool by moving a pointer forward, and given back all at once when the pool is
// reset or destroyed. There is at most one current pool; every allocating operation of the
// library takes memory from it, so a caller that wants a structure in a particular pool saves
// pool_current(), selects its pool, allocates, and selects the saved pool again.
//
// Memory layout. The pool record, the first block's header and the first block's data area are
// one piece of heap memory; every further block (header and data area) is one further piece:
//
//   [MemoryPool][PoolBlock header][data area: block_size bytes]      <- first piece
//   [PoolBlock header][data area: max(block_size, request) bytes]    <- each further block
//
// Blocks form a singly linked list from first_block. A new block is always linked second, right
// behind the first. A block's header and data area together never exceed kPoolBlockLimit bytes,
// except a block made for one allocation larger than that.
#pragma once

#include <cstddef>
#include <cstdint>

struct PoolBlock {
  std::uint32_t size;  // bytes in the data area
  std::uint32_t room;  // bytes of the data area not yet handed out
  char* start;         // first byte of the data area, directly behind this header
  char* next_free;     // where the next allocation from this block begins
  char* end;           // start + size
  PoolBlock* next;     // the next block, or null
};

struct MemoryPool {
  void* (*alloc)(std::uint32_t size);  // always pool_alloc
  std::int16_t (*reset)();             // always pool_reset
  void (*destroy)();                   // always pool_destroy
  std::uint16_t block_size;            // data size of the first block; minimum of every further one
  std::uint16_t item_size;             // size of the records users allocate one at a time
  PoolBlock* first_block;
};

// Largest piece of memory one block (header and data area) may take, for blocks of the pool's own
// size. A single allocation larger than that (a record of many kilobytes) gets a block of its
// own size, up to kPoolLargestAllocation.
inline constexpr std::uint32_t kPoolBlockLimit = 65535;
inline constexpr std::uint32_t kPoolLargestAllocation = std::uint32_t{4} << 20;

// Allocations are rounded up to this, so that every allocation is aligned for the pointers and
// 32-bit fields of the records kept in pools.
inline constexpr std::uint32_t kPoolAlignment = alignof(void*);

static_assert(sizeof(PoolBlock) % kPoolAlignment == 0, "block data must start aligned");
static_assert(sizeof(MemoryPool) % kPoolAlignment == 0, "first block must start aligned");

// Makes a pool whose first block holds block_size data bytes (both sizes rounded up to even).
// Does not make it current. Error 2 and null when the memory cannot be had.
MemoryPool* pool_create(std::uint16_t block_size, std::uint16_t item_size);

// The current pool, or null.
MemoryPool* pool_current();

// Makes pool current (null leaves the library without one) and returns it.
MemoryPool* pool_select(MemoryPool* pool);

// size bytes (rounded up to kPoolAlignment) of uninitialised memory from the current pool. Null
// without a current pool; error 3 and null when a further block is needed and cannot be had.
void* pool_alloc(std::uint32_t size);

// Takes back everything handed out from the current pool, which stays usable. 1, or 0 without a
// current pool.
std::int16_t pool_reset();

// Resets the current pool and gives its memory back. Afterwards there is no current pool: the
// caller selects the one it saved before anything else allocates.
void pool_destroy();

// Reports error 1 once for every block of the current pool whose bookkeeping is inconsistent.
void pool_check();
