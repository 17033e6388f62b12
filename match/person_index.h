// A person database's surname index: at which offsets of the .STD file do the persons whose
// surname has a given phonetic code begin?
//
// A database is three files with one base path: BASE.STD (the summary lines), BASE.hsh (a
// GED_HASH_TAB 1 table of 101 buckets: key the surname code, 4 bytes; data the .SRT offset of the
// newest link record of that code, 4 bytes) and BASE.SRT, the chain file, with no header:
//
//   OFFSET  SIZE  CONTENT (one link record per indexed person, appended)
//   0       4     offset of the person's line in the .STD file (signed, little-endian)
//   4       4     .SRT offset of the previous link record of the same code, or -1 (signed, LE)
//
// For each code the link records form a list, newest first, whose head the table holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "gedlib/gedhash.h"
#include "gedlib/paged_reader.h"

inline constexpr std::size_t kLinkRecordSize = 8;

// The shape of every person database's index.
inline constexpr std::int32_t kPersonIndexBuckets = 101;
inline constexpr std::int32_t kPersonIndexMemoryLimit = 8000;  // no effect on a table file

// How an index is opened: to be added to (its table made when it is not a table file yet), or to
// be walked only (both files must exist; nothing is ever written to them).
enum class IndexAccess { update, read_only };

// Owns a table file. Destroying a PersonIndex that still owns its table removes the file.
class PersonIndex {
 public:
  PersonIndex(const char* path, std::int32_t bucket_count, std::int32_t memory_limit,
              IndexAccess access = IndexAccess::update);
  virtual ~PersonIndex();
  PersonIndex(const PersonIndex&) = delete;
  PersonIndex& operator=(const PersonIndex&) = delete;

  GedHashTable* table;  // null once a derived class has taken care of it
  std::string name;     // path of the .hsh file
  std::int32_t bucket_count;
  std::int32_t memory_limit;
};

// A PersonIndex with its chain file. Destroying it closes the chain file and closes the table
// (its header written, the .hsh file kept).
class SurnameIndex : public PersonIndex {
 public:
  SurnameIndex(const char* path, std::int32_t bucket_count, std::int32_t memory_limit);
  // An index whose table and chain file are named apart: a staged table beside the chain file it
  // indexes, or a database opened to be walked only.
  SurnameIndex(const std::string& table_path, const std::string& chain_path, std::int32_t bucket_count,
               std::int32_t memory_limit, IndexAccess access);
  ~SurnameIndex() override;

  // Closes both files, the table's header written (nothing is written to a read-only index):
  // false when a write failed (reported). The destructor then has nothing left to do.
  bool close();

  std::FILE* chain_file;  // BASE.SRT, open in mode "a+b"
  std::int32_t cursor;    // -2 no walk running; -1 the walk is over; else the next link's offset
  std::string base_path;  // the .hsh path without its extension
  std::string chain_path;  // the .SRT file
  std::unique_ptr<PagedReader> chain_pages;  // walks read the chain file through this cache
  // The chain file's length as written through chain_file (-1: not looked at yet), and whether
  // links wait in its buffer: a person added costs no seek and no write of its own.
  std::int64_t chain_length = -1;
  bool chain_unflushed = false;
};

// The first 4 bytes of the data stored under the key, as a signed number; -1 when not there.
std::int32_t person_index_find(PersonIndex* index, const void* key, std::uint16_t key_length);

// gedhash_insert into the index's table: 1 new, 2 replaced, 0 failure.
std::int16_t person_index_put(PersonIndex* index, const void* key, const void* data,
                              std::uint16_t key_length, std::uint16_t data_length);

// Indexes the .STD line that begins at line_offset under the code of its surname.
void surname_index_add(SurnameIndex* index, std::int32_t line_offset, const char* surname);

// The next .STD offset of a person with the code, newest first; -1 at the end of the walk, after
// which the next call starts a new walk. The code is looked at only when a walk starts.
std::int32_t surname_index_next(SurnameIndex* index, std::int32_t code);

// Empties the database: a new empty .hsh file, an empty .SRT file, and no .STD file.
void surname_index_clear(SurnameIndex* index);

// What the user is told to do about a damaged or missing index of the database with the base path
// (yourDB): "'kinfold-cli reindex your' repairs it".
std::string reindex_advice(const std::string& base_path);

// The index of "their" database, through which the compare reads their persons by code.
SurnameIndex* their_index();
void set_their_index(SurnameIndex* index);

// surname_index_next on their index: the next offset in their .STD file for the code, or -1.
std::int32_t their_db_next_offset(std::int32_t code);

// Abandons a walk through their index that its reader cannot finish (their .STD file ended
// where the index promised a line), so that the next code starts a walk of its own.
void their_db_end_walk();
