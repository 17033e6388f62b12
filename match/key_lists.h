// Lists of numbers filed under 64-bit keys: made once, then only read, by many threads at once.
//
// The compare's keys are looked up a few dozen times for every person of yours. A table of its
// own, flat and open-addressed, answers a lookup with one or two reads of memory, where a map of
// vectors chases three pointers. It is made in two passes over what is filed, counting and then
// placing, so that making it needs no more memory than it keeps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class KeyLists {
 public:
  // Makes the table. file_all(add) calls add(key, value) for every value in turn, keys not 0,
  // and must do the same each time it is called (it is called twice). A value filed twice in a
  // row under a key is kept once.
  template <class FileAll>
  void build(FileAll file_all) {
    slots_.assign(16, Slot{});
    mask_ = 15;
    shift_ = 60;
    std::size_t keys = 0;
    // Counting: a slot's start holds the value filed last under its key until place() sets it.
    file_all([&](std::uint64_t key, std::uint32_t value) {
      Slot& slot = slot_for(key, &keys);
      if (slot.count == 0 || slot.start != value) ++slot.count;
      slot.start = value;
    });
    place();
    std::vector<std::uint32_t> filled(slots_.size(), 0);
    file_all([&](std::uint64_t key, std::uint32_t value) {
      const Slot* slot = find_slot(key);
      std::uint32_t& placed = filled[static_cast<std::size_t>(slot - slots_.data())];
      if (placed == 0 || values_[slot->start + placed - 1] != value) values_[slot->start + placed++] = value;
    });
  }

  // Asks the processor to fetch the slot of a key about to be looked up: a person's keys lie
  // anywhere in the table, and fetched together they arrive in the time of one.
  void prefetch(std::uint64_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[slot_of(key)]);
  }

  // The values filed under the key, in the order filed.
  std::span<const std::uint32_t> find(std::uint64_t key) const {
    if (const Slot* slot = find_slot(key)) return {values_.data() + slot->start, slot->count};
    return {};
  }

  std::size_t bytes() const { return slots_.capacity() * sizeof(Slot) + values_.capacity() * sizeof(std::uint32_t); }

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: free
    std::uint32_t start = 0;
    std::uint32_t count = 0;
  };

  std::size_t slot_of(std::uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> shift_; }
  const Slot* find_slot(std::uint64_t key) const;
  Slot& slot_for(std::uint64_t key, std::size_t* keys);  // found, or made (the table grows as needed)
  void place();  // gives each key its stretch of values_

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0;
  int shift_ = 64;
};
