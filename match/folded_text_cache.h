// A memory of recently folded texts. The compare weighs the same given names and places pair
// after pair (each of your persons against every candidate, and names in family files repeat
// heavily), so the folded form, with its variant groups already looked up, is kept per text
// instead of being worked out on every call.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

// Slots are chosen by a hash of the text; a text that meets another in its slot replaces it.
// Texts longer than kLongestText are folded every time.
template <class Folded>
class FoldedTextCache {
 public:
  using FoldFunction = void (*)(std::string_view text, Folded* folded);

  explicit FoldedTextCache(FoldFunction fold) : fold_(fold) {}

  // The folded forms of two texts. Either may be scratch, when both texts want one slot; both
  // stay valid until the next call.
  void fold_pair(std::string_view a, std::string_view b, const Folded** first, const Folded** second) {
    if (!slots_) slots_ = std::make_unique<Slot[]>(kSlots);
    const std::uint64_t hash_a = hash_of(a);
    const std::uint64_t hash_b = hash_of(b);
    *first = lookup(a, hash_a, &scratch_[0]);
    if ((hash_a & (kSlots - 1)) == (hash_b & (kSlots - 1)) && !(hash_a == hash_b && a == b)) {
      fold_(b, &scratch_[1]);  // keeps the first's slot as it is
      *second = &scratch_[1];
      return;
    }
    *second = lookup(b, hash_b, &scratch_[1]);
  }

  // Forgets every text (the folded forms refer to something that changed).
  void clear() { slots_.reset(); }

  static constexpr std::size_t kSlots = 1 << 12;
  static constexpr std::size_t kLongestText = 47;
  // The slot a text is kept in.
  static std::size_t slot_of(std::string_view text) { return hash_of(text) & (kSlots - 1); }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint8_t length = 0;
    bool used = false;
    char text[kLongestText];
    Folded folded;
  };

  static std::uint64_t hash_of(std::string_view text) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, 8);
      hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
      hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, text.data() + at, text.size() - at);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 29);
  }

  const Folded* lookup(std::string_view text, std::uint64_t hash, Folded* scratch) {
    if (text.size() > kLongestText) {
      fold_(text, scratch);
      return scratch;
    }
    Slot& slot = slots_[hash & (kSlots - 1)];
    if (slot.used && slot.hash == hash && slot.length == text.size() && std::memcmp(slot.text, text.data(), text.size()) == 0) {
      return &slot.folded;
    }
    fold_(text, &slot.folded);
    slot.hash = hash;
    slot.length = static_cast<std::uint8_t>(text.size());
    std::memcpy(slot.text, text.data(), text.size());
    slot.used = true;
    return &slot.folded;
  }

  FoldFunction fold_;
  std::unique_ptr<Slot[]> slots_;
  Folded scratch_[2];
};
