// GEDHASH: the library's one associative container, mapping byte-string keys to byte-string data.
//
// A table is in one of two modes:
// - memory mode (file_handle 0): buckets and entries live in a MemoryPool of the table's own,
//   within a byte budget; the first insert that does not fit moves the table onto a temporary
//   "GDHXXXXXX" file in the current directory, and it carries on in disk mode;
// - disk mode: the table lives in a GED_HASH_TAB 1 file (hash_file_format.h), one 617-byte bucket
//   in memory at a time. Named files (the person indexes) stay between runs; temporary ones are
//   removed when the table is closed.
//
// Key and data lengths of 0 mean a NUL-terminated string, terminator included. Operations that
// allocate select the table's pool for their duration and select the caller's pool again after.
// Failing file operations are reported by number (ged_file.h) and the operation fails. Paths are
// kept whole in memory; a table file's header holds the first 119 characters of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "gedlib/hash_file_format.h"

struct MemoryPool;
struct GedMemoryEntry;
class GedBucketCache;

struct GedHashTable {
  std::uint32_t bucket_count;        // the largest prime not above the requested count
  MemoryPool* pool;                  // memory mode: the table's pool
  GedMemoryEntry** buckets;          // memory mode: chain heads
  std::uint32_t iteration_bucket;
  GedMemoryEntry* iteration_entry;   // memory mode: next entry to deliver
  std::uint32_t iteration_position;  // kept for the file header
  std::uint32_t memory_limit;        // memory mode: byte budget, at most 65000
  std::int32_t memory_left;          // memory mode: what is left of the budget
  std::string file_name;             // disk mode: the table file ("" in memory mode)
  std::int16_t temporary;            // 1: the file is removed when the table is closed
  std::int16_t file_handle;          // the open table file; 0 in memory mode
  std::string data_path;             // path of the file a cross-reference index indexes
  std::uint32_t spread;              // 0: hash by bytes; else the expected number of keys
  std::FILE* data_file;              // open stream of the indexed file
  std::int16_t volume;               // volume of the indexed file held open
  std::uint32_t entry_count;         // number of keys in the table
  // A temporary table file (a spilled index nobody else reads) keeps its buckets in memory as
  // far as a bounded cache allows, writing them only when the cache needs their room.
  std::shared_ptr<GedBucketCache> bucket_cache;
  bool read_only = false;            // opened for lookups only: closing writes nothing
};

// Results of gedhash_insert.
inline constexpr std::int16_t kGedHashFailed = 0;
inline constexpr std::int16_t kGedHashInserted = 1;
inline constexpr std::int16_t kGedHashReplaced = 2;

// Status values of gedhash_find.
inline constexpr std::int16_t kGedHashFound = 1;
inline constexpr std::int16_t kGedHashNotFound = -1;
inline constexpr std::int16_t kGedHashNoTable = -2;

// Largest budget of a memory table.
inline constexpr std::uint32_t kGedHashMemoryLimitCap = 65000;

// The largest prime not above n; 0 and 1 give 1.
std::uint32_t largest_prime_at_most(std::uint32_t n);

// The bucket of a key: by its bytes when spread is 0, else by the number its digits spell, so
// keys with neighbouring numbers land in the same or neighbouring buckets.
std::uint32_t gedhash_bucket_of(const void* key, std::uint16_t key_length, std::uint32_t bucket_count,
                                std::uint32_t spread);

// Makes a table in the caller's record: a memory table when file_name is null or "", else a disk
// table on the named file (an existing table file is reused with its stored bucket count;
// anything else is made into an empty table).
GedHashTable* gedhash_create(GedHashTable* table, const char* file_name, std::uint32_t bucket_count,
                             std::uint32_t memory_limit);

// Opens an existing named table file for lookups only (a database being compared): nothing is
// ever written to it, and closing it leaves the file byte for byte as it was. 1, or 0 when it
// cannot be opened or is not a table file (reported: 409, 402).
std::int16_t gedhash_open_read_only(GedHashTable* table, const char* file_name);

// 1 the key was new, 2 it existed and its data was replaced, 0 failure (a reported I/O error, no
// memory, or in disk mode an entry larger than a bucket can hold).
std::int16_t gedhash_insert(GedHashTable* table, const void* key, std::uint16_t key_length,
                            const void* data, std::uint16_t data_length);

// Looks a key up. Found: at most buffer_size bytes of the data are copied into buffer,
// *data_length is the stored length, *status 1, and the result is buffer. Not found: *status -1;
// a memory table returns null and leaves buffer and *data_length alone, a disk table sets the
// buffer's first byte and *data_length to 0 and returns buffer. A null table: *status -2, null.
void* gedhash_find(GedHashTable* table, const void* key, std::uint16_t key_length, void* buffer,
                   std::size_t buffer_size, std::uint16_t* data_length, std::int16_t* status);

// 1 deleted, 0 not found (or failure).
std::int16_t gedhash_delete(GedHashTable* table, const void* key, std::uint16_t key_length);

// Disk mode: writes the header, closes the file and removes a temporary one. 0 done, 1 the
// temporary file could not be removed (error 415), -1 a null table or a memory table.
std::int16_t gedhash_close(GedHashTable* table);

// Keeps the buckets of a named table file that is open for writing in memory (as far as a bounded
// cache allows) and writes them when the table is closed: a table changed for every line of a
// conversion, and read by nobody else meanwhile, then costs no read and write of the file each
// time. The file's bytes once closed are the same.
void gedhash_cache_buckets(GedHashTable* table);

// Memory mode: gives the table's memory back. Disk mode: closes the table and removes its file,
// named or temporary. 1 done, 0 failure or a null table.
std::int16_t gedhash_destroy(GedHashTable* table);

// Iteration over a memory table: buckets ascending, each chain newest first. gedhash_next copies
// the next entry's key and data into buffers of 618 bytes and returns 1, or returns 0 at the end
// (and always for a disk table).
void gedhash_rewind(GedHashTable* table);
std::int16_t gedhash_next(GedHashTable* table, void* key, std::uint16_t* key_length, void* data,
                          std::uint16_t* data_length);

// Building blocks of the table files.
void gedhash_init_file(GedHashTable* table);
std::int16_t gedhash_write_header(GedHashTable* table);
std::int16_t gedhash_to_disk(GedHashTable* table);
std::int16_t gedhash_copy(GedHashTable* destination, GedHashTable* source);
