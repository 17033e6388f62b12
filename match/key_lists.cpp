/*
 * Finds and makes the slots of KeyLists' open-addressed table by probing linearly, and turns the
 * counted lengths into each key's start in values_.
 */
#include "match/key_lists.h"

const KeyLists::Slot* KeyLists::find_slot(std::uint64_t key) const {
  if (slots_.empty()) return nullptr;
  for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask_) {
    const Slot& at = slots_[slot];
    if (at.key == key) return &at;
    // Key 0 marks a free slot; the table is at most half full, so a probe always reaches one.
    if (at.key == 0) return nullptr;
  }
}

KeyLists::Slot& KeyLists::slot_for(std::uint64_t key, std::size_t* keys) {
  if (const Slot* found = find_slot(key)) return slots_[static_cast<std::size_t>(found - slots_.data())];
  // With 16 slots the 8th key still fits, since 8*2 is not above 16; the 9th doubles the table to
  // 32.
  if ((*keys + 1) * 2 > slots_.size()) {
    // Half full: twice the room, every key placed again.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    // Shifting off one bit fewer keeps slot_of within the doubled size.
    --shift_;
    for (const Slot& moved : old) {
      if (moved.key == 0) continue;
      std::size_t slot = slot_of(moved.key);
      while (slots_[slot].key != 0) slot = (slot + 1) & mask_;
      slots_[slot] = moved;
    }
  }
  std::size_t slot = slot_of(key);
  while (slots_[slot].key != 0) slot = (slot + 1) & mask_;
  slots_[slot].key = key;
  ++*keys;
  return slots_[slot];
}

void KeyLists::place() {
  std::size_t total = 0;
  for (Slot& slot : slots_) {
    // This overwrites the last value that the counting pass left here; keys take their stretches
    // in slot order.
    slot.start = static_cast<std::uint32_t>(total);
    total += slot.count;
  }
  values_.assign(total, 0);
}
