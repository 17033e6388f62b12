// The hash table: creation, hashing, and the memory mode. The disk mode is in gedhash_disk.cpp.

#include "gedlib/gedhash.h"

#include <algorithm>
#include <cstring>

#include "gedlib/gedhash_internal.h"
#include "gedlib/memory_pool.h"

namespace {

// Keys a spilled table with numeric spreading puts in one bucket: cross-reference ids take about
// 20 bytes with their data and entry header, so 16 of them fill half of a 617-byte bucket.
constexpr std::uint32_t kSpreadKeysPerBucket = 16;

// Numbers repeat every 65,536 (they are kept to 16 bits), so with more keys than that, keys share
// a number and a bucket holds that many for each number it takes. Buckets for `spread` keys that
// hold about kSpreadKeysPerBucket each: fewer numbers a bucket the more keys share one, down to
// one number a bucket; no more buckets than keep every offset of the file below 2 GiB.
std::uint32_t buckets_for_spread(std::uint32_t spread) {
  constexpr std::uint64_t kNumbers = 65536;
  constexpr std::uint32_t kMostBuckets = 3000000;
  if (spread == 0) return 0;
  const std::uint64_t per_bucket =
      std::clamp<std::uint64_t>(kSpreadKeysPerBucket * kNumbers / spread, 1, kSpreadKeysPerBucket);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(spread / per_bucket, kMostBuckets));
}

// Selects a table's pool for the length of an operation and the caller's pool again after it.
class SelectedPool {
 public:
  explicit SelectedPool(MemoryPool* pool) : saved_(pool_current()) { pool_select(pool); }
  ~SelectedPool() { pool_select(saved_); }
  SelectedPool(const SelectedPool&) = delete;
  SelectedPool& operator=(const SelectedPool&) = delete;

  // The pool was destroyed: never select it again, even if the caller had it selected.
  void forget(MemoryPool* destroyed) {
    if (saved_ == destroyed) saved_ = nullptr;
  }

 private:
  MemoryPool* saved_;
};

// A length of 0 stands for a NUL-terminated string, terminator included.
std::uint16_t effective_length(const void* bytes, std::uint16_t length) {
  if (length != 0 || bytes == nullptr) return length;
  return static_cast<std::uint16_t>(std::strlen(static_cast<const char*>(bytes)) + 1);
}

bool same_key(const GedMemoryEntry& entry, const void* key, std::uint16_t key_length) {
  return entry.key_length == key_length && std::memcmp(entry.key, key, key_length) == 0;
}

GedMemoryEntry* memory_find(const GedHashTable& table, const void* key, std::uint16_t key_length) {
  if (table.buckets == nullptr) return nullptr;
  const std::uint32_t bucket = gedhash_bucket_of(key, key_length, table.bucket_count, table.spread);
  for (GedMemoryEntry* entry = table.buckets[bucket]; entry != nullptr; entry = entry->next) {
    if (same_key(*entry, key, key_length)) return entry;
  }
  return nullptr;
}

// Memory insert, with the table's pool selected.
std::int16_t memory_insert(GedHashTable* table, const void* key, std::uint16_t key_length,
                           const void* data, std::uint16_t data_length) {
  if (GedMemoryEntry* entry = memory_find(*table, key, key_length)) {
    if (entry->data_length < data_length) {
      // A longer value gets a new data area; the old one is abandoned in the pool.
      auto* area = static_cast<unsigned char*>(pool_alloc(data_length));
      if (area == nullptr) return kGedHashFailed;
      entry->data = area;
    }
    std::memcpy(entry->data, data, data_length);
    entry->data_length = data_length;
    table->memory_left -= data_length;
    return kGedHashReplaced;
  }

  void* piece = pool_alloc(static_cast<std::uint32_t>(sizeof(GedMemoryEntry)) + key_length + data_length);
  if (piece == nullptr) return kGedHashFailed;
  auto* entry = new (piece) GedMemoryEntry;
  entry->key = static_cast<unsigned char*>(piece) + sizeof(GedMemoryEntry);
  entry->key_length = key_length;
  entry->data = entry->key + key_length;
  entry->data_length = data_length;
  std::memcpy(entry->key, key, key_length);
  std::memcpy(entry->data, data, data_length);
  GedMemoryEntry*& head = table->buckets[gedhash_bucket_of(key, key_length, table->bucket_count, table->spread)];
  entry->next = head;
  head = entry;
  table->memory_left -= key_length + data_length + kMemoryEntryCost;
  return kGedHashInserted;
}

// Makes the pool and the bucket array of a new memory table.
void create_in_memory(GedHashTable* table) {
  MemoryPool* pool = pool_create(static_cast<std::uint16_t>(table->memory_limit), 0);
  if (pool == nullptr) return;  // reported (2); the table takes no entries
  SelectedPool selected(pool);
  void* array = pool_alloc(static_cast<std::uint32_t>(sizeof(GedMemoryEntry*) * table->bucket_count));
  if (array == nullptr) {
    selected.forget(pool);
    pool_destroy();
    return;
  }
  table->pool = pool;
  table->buckets = static_cast<GedMemoryEntry**>(array);
  std::fill_n(table->buckets, table->bucket_count, nullptr);
  table->memory_left = static_cast<std::int32_t>(table->memory_limit - 4 * table->bucket_count);
}

}  // namespace

std::uint32_t largest_prime_at_most(std::uint32_t n) {
  for (; n > 1; --n) {
    bool prime = true;
    for (std::uint32_t divisor = 2; divisor <= n / divisor; ++divisor) {
      if (n % divisor == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return n;
  }
  return 1;
}

std::uint32_t gedhash_bucket_of(const void* key, std::uint16_t key_length, std::uint32_t bucket_count,
                                std::uint32_t spread) {
  if (bucket_count == 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(key);
  if (spread == 0) {
    std::uint16_t h = 0;
    for (std::uint16_t i = 0; i < key_length; ++i) {
      const auto widened = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<std::int8_t>(bytes[i])));
      h = static_cast<std::uint16_t>((h << 1) ^ widened);
    }
    return h % bucket_count;
  }

  // The key's digits as one decimal number, kept modulo 65536 as it is read.
  std::uint16_t number = 0;
  int digits = 0;
  for (std::uint16_t i = 0; i < key_length && digits < 49; ++i) {
    if (bytes[i] >= '0' && bytes[i] <= '9') {
      number = static_cast<std::uint16_t>(number * 10 + (bytes[i] - '0'));
      ++digits;
    }
  }
  const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(number)));
  const std::uint32_t per_bucket = std::max<std::uint32_t>(spread / bucket_count, 1);
  std::uint32_t bucket = value / per_bucket;
  if (bucket > bucket_count) bucket %= bucket_count;
  if (bucket == bucket_count) bucket = bucket_count - 1;
  return bucket;
}

GedHashTable* gedhash_create(GedHashTable* table, const char* file_name, std::uint32_t bucket_count,
                             std::uint32_t memory_limit) {
  if (table == nullptr) return nullptr;
  *table = GedHashTable{};
  table->bucket_count = largest_prime_at_most(bucket_count);
  if (file_name != nullptr && file_name[0] != '\0') {
    gedhash_open_named(table, file_name);
    return table;
  }
  table->temporary = 1;
  table->memory_limit = std::min(memory_limit, kGedHashMemoryLimitCap);
  if (static_cast<std::int64_t>(table->memory_limit) - 4 * static_cast<std::int64_t>(table->bucket_count) < 1) {
    gedhash_init_file(table);  // the budget cannot even hold the bucket array
  } else {
    create_in_memory(table);
  }
  return table;
}

std::int16_t gedhash_insert(GedHashTable* table, const void* key, std::uint16_t key_length,
                            const void* data, std::uint16_t data_length) {
  if (table == nullptr) return kGedHashFailed;
  key_length = effective_length(key, key_length);
  data_length = effective_length(data, data_length);
  SelectedPool selected(table->pool);

  std::int16_t result = kGedHashFailed;
  if (gedhash_in_memory(table)) {
    if (table->buckets == nullptr) return kGedHashFailed;  // a table that could not be made
    if (table->memory_left - (key_length + data_length + kMemoryEntryCost) >= 1) {
      result = memory_insert(table, key, key_length, data, data_length);
    } else {
      MemoryPool* old_pool = table->pool;
      if (gedhash_to_disk(table) != 1) return kGedHashFailed;  // still the memory table it was
      // The entries live in the file now.
      pool_select(old_pool);
      pool_destroy();
      selected.forget(old_pool);
      table->pool = nullptr;
      table->buckets = nullptr;
      table->iteration_entry = nullptr;
    }
  }
  if (!gedhash_in_memory(table)) {
    result = gedhash_disk_insert(table, static_cast<const unsigned char*>(key), key_length,
                                 static_cast<const unsigned char*>(data), data_length);
  }
  if (result == kGedHashInserted) ++table->entry_count;
  return result;
}

void* gedhash_find(GedHashTable* table, const void* key, std::uint16_t key_length, void* buffer,
                   std::size_t buffer_size, std::uint16_t* data_length, std::int16_t* status) {
  if (table == nullptr) {
    *status = kGedHashNoTable;
    return nullptr;
  }
  key_length = effective_length(key, key_length);
  *status = 0;
  if (!gedhash_in_memory(table)) {
    const bool found = gedhash_disk_find(table, static_cast<const unsigned char*>(key), key_length,
                                         buffer, buffer_size, data_length);
    *status = found ? kGedHashFound : kGedHashNotFound;
    return buffer;
  }
  const GedMemoryEntry* entry = memory_find(*table, key, key_length);
  if (entry == nullptr) {
    *status = kGedHashNotFound;
    return nullptr;
  }
  std::memcpy(buffer, entry->data, std::min<std::size_t>(entry->data_length, buffer_size));
  *data_length = entry->data_length;
  *status = kGedHashFound;
  return buffer;
}

std::int16_t gedhash_delete(GedHashTable* table, const void* key, std::uint16_t key_length) {
  if (table == nullptr) return 0;
  key_length = effective_length(key, key_length);
  std::int16_t result = 0;
  if (!gedhash_in_memory(table)) {
    result = gedhash_disk_delete(table, static_cast<const unsigned char*>(key), key_length);
  } else if (table->buckets != nullptr) {
    const std::uint32_t bucket = gedhash_bucket_of(key, key_length, table->bucket_count, table->spread);
    for (GedMemoryEntry** link = &table->buckets[bucket]; *link != nullptr; link = &(*link)->next) {
      if (same_key(**link, key, key_length)) {
        *link = (*link)->next;  // its memory stays in the pool
        result = 1;
        break;
      }
    }
  }
  if (result == 1) --table->entry_count;
  return result;
}

std::int16_t gedhash_destroy(GedHashTable* table) {
  if (table == nullptr) return 0;
  if (!gedhash_in_memory(table)) return gedhash_disk_destroy(table);
  if (table->pool != nullptr) {
    SelectedPool selected(table->pool);
    pool_destroy();
    selected.forget(table->pool);
  }
  table->pool = nullptr;
  table->buckets = nullptr;
  table->iteration_entry = nullptr;
  return 1;
}

void gedhash_rewind(GedHashTable* table) {
  if (table == nullptr) return;
  table->iteration_bucket = 0;
  table->iteration_entry = table->buckets != nullptr ? table->buckets[0] : nullptr;
}

std::int16_t gedhash_next(GedHashTable* table, void* key, std::uint16_t* key_length, void* data,
                          std::uint16_t* data_length) {
  if (table == nullptr || !gedhash_in_memory(table) || table->buckets == nullptr) return 0;
  while (table->iteration_bucket < table->bucket_count) {
    if (const GedMemoryEntry* entry = table->iteration_entry) {
      std::memcpy(key, entry->key, std::min<std::size_t>(entry->key_length, kIterationBufferSize));
      std::memcpy(data, entry->data, std::min<std::size_t>(entry->data_length, kIterationBufferSize));
      *key_length = entry->key_length;
      *data_length = entry->data_length;
      table->iteration_entry = entry->next;
      return 1;
    }
    if (++table->iteration_bucket < table->bucket_count) {
      table->iteration_entry = table->buckets[table->iteration_bucket];
    }
  }
  return 0;
}

std::int16_t gedhash_to_disk(GedHashTable* table) {
  GedHashTable moved = *table;
  // A table that spreads keys by number expects `spread` keys: give it buckets enough that a
  // chain stays one or two buckets long, however many keys that is.
  const std::uint32_t for_expected_keys = buckets_for_spread(table->spread);
  moved.bucket_count = largest_prime_at_most(
      std::max({table->bucket_count, std::min<std::uint32_t>(table->entry_count, 400), for_expected_keys}));
  moved.spread = std::max(table->spread, table->bucket_count);
  moved.entry_count = 0;
  moved.file_name.clear();
  moved.temporary = 1;
  moved.file_handle = 0;
  gedhash_init_file(&moved);
  if (gedhash_in_memory(&moved)) return 0;  // no file could be made (reported)
  if (gedhash_copy(&moved, table) != 1) {
    // Keep the memory table whole rather than carry on with a file that misses entries.
    moved.temporary = 1;
    gedhash_close(&moved);
    return 0;
  }
  *table = moved;
  return 1;
}

std::int16_t gedhash_copy(GedHashTable* destination, GedHashTable* source) {
  unsigned char key[kIterationBufferSize];
  unsigned char data[kIterationBufferSize];
  std::uint16_t key_length = 0;
  std::uint16_t data_length = 0;
  gedhash_rewind(source);
  while (gedhash_next(source, key, &key_length, data, &data_length) == 1) {
    if (key_length > kIterationBufferSize || data_length > kIterationBufferSize) return 0;
    if (gedhash_insert(destination, key, key_length, data, data_length) != kGedHashInserted) return 0;
  }
  return 1;
}
