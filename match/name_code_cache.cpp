/*
 * Gives surname codes through a direct-mapped table of 16384 slots indexed by an FNV-1a hash,
 * coding a text only on a miss.
 */
#include "match/name_code_cache.h"

#include <cstring>

namespace {

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash | 1;  // never 0, which marks an empty slot
}

}  // namespace

const SurnameCode& SurnameCodeCache::code_of(std::string_view text) {
  if (text.size() > kLongestText) {
    uncached_ = surname_code(text);
    return uncached_;
  }
  const std::uint64_t hash = fnv1a(text);
  Slot& slot = slots_[hash & (kSlots - 1)];
  // A hash match alone is not enough: length and bytes must match too, and a miss overwrites the
  // slot.
  if (slot.hash != hash || slot.length != text.size() || std::memcmp(slot.text, text.data(), text.size()) != 0) {
    slot.hash = hash;
    slot.length = static_cast<std::uint8_t>(text.size());
    std::memcpy(slot.text, text.data(), text.size());
    slot.code = surname_code(text);
  }
  return slot.code;
}

SurnameCodeCache& shared_code_cache() {
  // Each thread gets its own cache, because every miss writes a slot.
  thread_local SurnameCodeCache cache;
  return cache;
}
