// What the memory mode of the hash table (gedhash.cpp) and its disk mode (gedhash_disk.cpp) share.
// Not for users of the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gedlib/gedhash.h"

// A memory-mode entry: one piece of pool memory holding this header, then the key bytes, then the
// data bytes. Chains are singly linked, newest entry first.
struct GedMemoryEntry {
  unsigned char* key;
  std::uint16_t key_length;
  unsigned char* data;
  std::uint16_t data_length;
  GedMemoryEntry* next;
};

// What one memory entry costs of a table's budget, besides its key and data.
inline constexpr std::int32_t kMemoryEntryCost = 16;

// Size of the key and data buffers of an iteration (gedhash_next, gedhash_copy).
inline constexpr std::size_t kIterationBufferSize = 618;

inline bool gedhash_in_memory(const GedHashTable* table) { return table->file_handle == 0; }

// Disk mode (gedhash_disk.cpp).
void gedhash_open_named(GedHashTable* table, const char* file_name);
std::int16_t gedhash_disk_insert(GedHashTable* table, const unsigned char* key, std::uint16_t key_length,
                                 const unsigned char* data, std::uint16_t data_length);
bool gedhash_disk_find(GedHashTable* table, const unsigned char* key, std::uint16_t key_length,
                       void* buffer, std::size_t buffer_size, std::uint16_t* data_length);
std::int16_t gedhash_disk_delete(GedHashTable* table, const unsigned char* key, std::uint16_t key_length);
std::int16_t gedhash_disk_destroy(GedHashTable* table);

// Most buckets a temporary table file keeps in memory (0: as many as its memory allows). For
// tests, which need the cache to give up buckets.
void gedhash_limit_bucket_cache(std::size_t buckets);
