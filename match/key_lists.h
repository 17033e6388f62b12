// Lists of numbers filed under 64-bit keys: made once, then only read, by many threads at once.
//
// The compare's keys are looked up a few dozen times for every person of yours. A table of its
// own, flat and open-addressed, answers a lookup with one or two reads of memory, where a map of
// vectors chases three pointers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class KeyLists {
 public:
  // Files a value under a key (not 0). The same value filed twice in a row under a key is kept
  // once.
  void add(std::uint64_t key, std::uint32_t value) { pending_.push_back({key, value}); }

  // Makes the table from what was filed; add is not called after it.
  void freeze();

  // The values filed under the key, in the order filed.
  std::span<const std::uint32_t> find(std::uint64_t key) const {
    if (slots_.empty()) return {};
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask_) {
      const Slot& at = slots_[slot];
      if (at.key == key) return {values_.data() + at.start, at.count};
      if (at.key == 0) return {};
    }
  }

  std::size_t bytes() const { return slots_.capacity() * sizeof(Slot) + values_.capacity() * sizeof(std::uint32_t); }

 private:
  struct Pending {
    std::uint64_t key;
    std::uint32_t value;
  };
  struct Slot {
    std::uint64_t key = 0;  // 0: free
    std::uint32_t start = 0;
    std::uint32_t count = 0;
  };

  std::size_t slot_of(std::uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> shift_; }

  std::vector<Pending> pending_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0;
  int shift_ = 64;
};
