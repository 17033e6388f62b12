#include "match/key_lists.h"

#include <algorithm>

void KeyLists::freeze() {
  std::stable_sort(pending_.begin(), pending_.end(),
                   [](const Pending& a, const Pending& b) { return a.key < b.key; });
  std::size_t keys = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (i == 0 || pending_[i].key != pending_[i - 1].key) ++keys;
  }
  std::size_t capacity = 16;
  int bits = 4;
  while (capacity < keys * 2) {
    capacity *= 2;
    ++bits;
  }
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  shift_ = 64 - bits;
  values_.clear();
  values_.reserve(pending_.size());
  for (std::size_t i = 0; i < pending_.size();) {
    const std::uint64_t key = pending_[i].key;
    const auto start = static_cast<std::uint32_t>(values_.size());
    for (; i < pending_.size() && pending_[i].key == key; ++i) {
      if (values_.size() == start || values_.back() != pending_[i].value) values_.push_back(pending_[i].value);
    }
    std::size_t slot = slot_of(key);
    while (slots_[slot].key != 0) slot = (slot + 1) & mask_;
    slots_[slot] = {key, start, static_cast<std::uint32_t>(values_.size() - start)};
  }
  pending_.clear();
  pending_.shrink_to_fit();
}
