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
void open_chain_file(SurnameIndex* index) {
  index->chain_file = ged_fopen(with_extension(index->base_path, "SRT").c_str(), "a+b");
  if (index->chain_file != nullptr) std::setvbuf(index->chain_file, nullptr, _IOFBF, 512);
}

void code_key(std::int32_t code, unsigned char key[4]) {
  hash_file::put32(key, static_cast<std::uint32_t>(code));
}

}  // namespace

PersonIndex::PersonIndex(const char* path, std::int32_t bucket_count, std::int32_t memory_limit)
    : table(new GedHashTable{}), name(path), bucket_count(bucket_count), memory_limit(memory_limit) {
  gedhash_create(table, name.c_str(), static_cast<std::uint32_t>(bucket_count),
                 static_cast<std::uint32_t>(memory_limit));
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
      base_path(without_extension(path)) {
  open_chain_file(this);
}

SurnameIndex::~SurnameIndex() {
  if (g_their_index == this) g_their_index = nullptr;
  chain_pages.reset();
  if (chain_file != nullptr) std::fclose(chain_file);
  gedhash_close(table);
  delete table;
  table = nullptr;  // nothing is left for the base destructor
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
  if (std::fseek(chain, 0, SEEK_END) != 0) post_message("Seek Error", mcFatal);
  const auto new_record = static_cast<std::int32_t>(std::ftell(chain));

  unsigned char key[4];
  code_key(static_cast<std::int32_t>(surname_code_key(surname_code(surname))), key);
  const std::int32_t previous_head = person_index_find(index, key, 4);
  unsigned char head[4];
  hash_file::put32(head, static_cast<std::uint32_t>(new_record));
  person_index_put(index, key, head, 4, 4);

  unsigned char link[kLinkRecordSize];
  hash_file::put32(link, static_cast<std::uint32_t>(line_offset));
  hash_file::put32(link + 4, static_cast<std::uint32_t>(previous_head));
  // A link that does not reach the file would leave the index pointing past the chain's end.
  if (std::fwrite(link, 1, sizeof link, chain) != sizeof link || std::fflush(chain) != 0) {
    ged_error(GED_ERR_WRITE, nullptr);
  }
  if (index->chain_pages) index->chain_pages->clear();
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
  if (!index->chain_pages) index->chain_pages = std::make_unique<PagedReader>(fileno(index->chain_file), 1024);
  unsigned char link[kLinkRecordSize];
  if (index->chain_pages->read_at(link, sizeof link, static_cast<std::uint64_t>(at)) != sizeof link) {
    index->cursor = kNoWalk;  // a cut chain file: the walk ends here
    return -1;
  }
  const auto previous = static_cast<std::int32_t>(hash_file::get32(link + 4));
  // Links only ever point back to earlier records; one that does not belongs to a damaged file
  // and would let the walk run in a circle.
  index->cursor = previous < at ? previous : kWalkOver;
  if (index->cursor < kWalkOver) index->cursor = kWalkOver;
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
  const std::string chain_path = with_extension(index->base_path, "SRT");
  std::remove(chain_path.c_str());  // a file that is not there is no error
  open_chain_file(index);
  std::remove(with_extension(index->base_path, "STD").c_str());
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
