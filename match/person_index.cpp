#include "match/person_index.h"

#include <cstring>

#include "app/message_sink.h"
#include "gedlib/ged_error.h"
#include "gedlib/ged_file.h"
#include "gedlib/hash_file_format.h"
#include "match/name_code.h"

namespace {

SurnameIndex* g_their_index = nullptr;

constexpr std::int32_t kNoWalk = -2;
constexpr std::int32_t kWalkOver = -1;

// drive + directory + name of a path: everything but the extension.
std::string without_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string with_extension(const std::string& base, const char* extension) {
  return base + "." + extension;
}

// Link records are read one at a time, each from wherever the previous one points: a small
// buffer keeps each seek from copying in far more of the file than one record.
void open_chain_file(SurnameIndex* index, IndexAccess access = IndexAccess::update) {
  index->chain_file = ged_fopen(index->chain_path.c_str(), access == IndexAccess::read_only ? "rb" : "a+b");
  if (index->chain_file != nullptr) std::setvbuf(index->chain_file, nullptr, _IOFBF, std::size_t{1} << 16);
}

// A chain that leaves its file cannot be walked on: the user is told which file it is and how
// the index is rebuilt from the summary lines.
void report_damaged_chain(const SurnameIndex* index, const char* why) {
  const std::string text = index->chain_path + " is damaged (" + why + "): " + reindex_advice(index->base_path);
  post_message(text.c_str(), mcFatal);
}

void code_key(std::int32_t code, unsigned char key[4]) {
  hash_file::put32(key, static_cast<std::uint32_t>(code));
}

}  // namespace

PersonIndex::PersonIndex(const char* path, std::int32_t bucket_count, std::int32_t memory_limit,
                         IndexAccess access)
    : table(new GedHashTable{}), name(path), bucket_count(bucket_count), memory_limit(memory_limit) {
  if (access == IndexAccess::read_only) {
    gedhash_open_read_only(table, name.c_str());
  } else {
    gedhash_create(table, name.c_str(), static_cast<std::uint32_t>(bucket_count),
                   static_cast<std::uint32_t>(memory_limit));
  }
}

PersonIndex::~PersonIndex() {
  if (table == nullptr) return;
  gedhash_destroy(table);
  delete table;
}

SurnameIndex::SurnameIndex(const char* path, std::int32_t bucket_count, std::int32_t memory_limit)
    : PersonIndex(path, bucket_count, memory_limit),
      chain_file(nullptr),
      cursor(kNoWalk),
      base_path(without_extension(path)),
      chain_path(with_extension(base_path, "SRT")) {
  open_chain_file(this);
}

SurnameIndex::SurnameIndex(const std::string& table_path, const std::string& chain_path, std::int32_t bucket_count,
                           std::int32_t memory_limit, IndexAccess access)
    : PersonIndex(table_path.c_str(), bucket_count, memory_limit, access),
      chain_file(nullptr),
      cursor(kNoWalk),
      base_path(without_extension(chain_path)),
      chain_path(chain_path) {
  open_chain_file(this, access);
  // A conversion changes the table for every person; its buckets stay in memory until the close.
  if (access == IndexAccess::update) gedhash_cache_buckets(table);
}

SurnameIndex::~SurnameIndex() { close(); }

bool SurnameIndex::close() {
  if (g_their_index == this) g_their_index = nullptr;
  if (table == nullptr) return true;
  bool written = true;
  chain_pages.reset();
  if (chain_file != nullptr && std::fclose(chain_file) != 0) {
    ged_error_at(GED_ERR_WRITE, chain_path.c_str());
    written = false;
  }
  chain_file = nullptr;
  const bool had_file = table->file_handle != 0;
  if (gedhash_close(table) != 0 && had_file) written = false;
  delete table;
  table = nullptr;  // nothing is left for the base destructor
  return written;
}

std::int32_t person_index_find(PersonIndex* index, const void* key, std::uint16_t key_length) {
  unsigned char buffer[100] = {};
  std::uint16_t data_length = 0;
  std::int16_t status = 0;
  gedhash_find(index->table, key, key_length, buffer, sizeof buffer, &data_length, &status);
  if (status != kGedHashFound) return -1;
  return static_cast<std::int32_t>(hash_file::get32(buffer));
}

std::int16_t person_index_put(PersonIndex* index, const void* key, const void* data,
                              std::uint16_t key_length, std::uint16_t data_length) {
  return gedhash_insert(index->table, key, key_length, data, data_length);
}

void surname_index_add(SurnameIndex* index, std::int32_t line_offset, const char* surname) {
  std::FILE* chain = index->chain_file;
  if (chain == nullptr) return;  // it could not be opened (reported)
  if (index->chain_length < 0) {
    if (std::fseek(chain, 0, SEEK_END) != 0) post_message("Seek Error", mcFatal);
    index->chain_length = std::ftell(chain);
  }
  const auto new_record = static_cast<std::int32_t>(index->chain_length);

  unsigned char key[4];
  code_key(static_cast<std::int32_t>(surname_code_key(surname_code(surname))), key);
  const std::int32_t previous_head = person_index_find(index, key, 4);
  unsigned char head[4];
  hash_file::put32(head, static_cast<std::uint32_t>(new_record));
  person_index_put(index, key, head, 4, 4);

  unsigned char link[kLinkRecordSize];
  hash_file::put32(link, static_cast<std::uint32_t>(line_offset));
  hash_file::put32(link + 4, static_cast<std::uint32_t>(previous_head));
  // A link that does not reach the file would leave the index pointing past the chain's end:
  // the buffer's failure shows in the stream's error flag, checked here and when it is closed.
  if (std::fwrite(link, 1, sizeof link, chain) != sizeof link || std::ferror(chain)) {
    ged_error_at(GED_ERR_WRITE, index->chain_path.c_str());
  }
  index->chain_length += static_cast<std::int64_t>(sizeof link);
  index->chain_unflushed = true;
}

std::int32_t surname_index_next(SurnameIndex* index, std::int32_t code) {
  if (index->cursor == kNoWalk) {
    unsigned char key[4];
    code_key(code, key);
    index->cursor = person_index_find(index, key, 4);
  }
  if (index->cursor == kWalkOver || index->chain_file == nullptr) {
    index->cursor = kNoWalk;
    return -1;
  }
  const std::int32_t at = index->cursor;
  if (at < 0) post_message("Seek Error", mcFatal);
  if (index->chain_unflushed) {
    // A walk reads the file beneath the stream: the links added must be in it.
    if (std::fflush(index->chain_file) != 0) ged_error_at(GED_ERR_WRITE, index->chain_path.c_str());
    index->chain_unflushed = false;
    if (index->chain_pages) index->chain_pages->clear();
  }
  if (!index->chain_pages) index->chain_pages = std::make_unique<PagedReader>(fileno(index->chain_file), 1024);
  unsigned char link[kLinkRecordSize];
  if (index->chain_pages->read_at(link, sizeof link, static_cast<std::uint64_t>(at)) != sizeof link) {
    index->cursor = kNoWalk;
    report_damaged_chain(index, "a link points past its end");
    return -1;
  }
  const auto previous = static_cast<std::int32_t>(hash_file::get32(link + 4));
  // Links only ever point back to earlier records; one that does not belongs to a damaged file
  // and would let the walk run in a circle.
  if (previous != kWalkOver &&
      (previous >= at || previous < 0 || previous % static_cast<std::int32_t>(kLinkRecordSize) != 0)) {
    index->cursor = kNoWalk;
    report_damaged_chain(index, "a link points to no earlier link");
    return -1;
  }
  index->cursor = previous;
  return static_cast<std::int32_t>(hash_file::get32(link));
}

void surname_index_clear(SurnameIndex* index) {
  gedhash_destroy(index->table);
  delete index->table;
  index->table = new GedHashTable{};
  gedhash_create(index->table, index->name.c_str(), static_cast<std::uint32_t>(index->bucket_count),
                 static_cast<std::uint32_t>(index->memory_limit));

  if (index->chain_file != nullptr) std::fclose(index->chain_file);
  index->chain_pages.reset();
  index->chain_length = -1;
  index->chain_unflushed = false;
  std::remove(index->chain_path.c_str());  // a file that is not there is no error
  open_chain_file(index);
  std::remove(with_extension(index->base_path, "STD").c_str());
}

std::string reindex_advice(const std::string& base_path) {
  std::string side = base_path.substr(base_path.rfind('/') + 1);
  if (side.size() > 2 && side.compare(side.size() - 2, 2, "DB") == 0) side.resize(side.size() - 2);
  return "'kinfold-cli reindex " + side + "' repairs it";
}

SurnameIndex* their_index() { return g_their_index; }

void set_their_index(SurnameIndex* index) { g_their_index = index; }

std::int32_t their_db_next_offset(std::int32_t code) {
  if (g_their_index == nullptr) return -1;
  return surname_index_next(g_their_index, code);
}

void their_db_end_walk() {
  if (g_their_index != nullptr) g_their_index->cursor = kNoWalk;
}
