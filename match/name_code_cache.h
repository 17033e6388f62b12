// A memory of recently coded texts. The compare codes the same names over and over (every
// candidate's surname, and the fields that s= and s! compare, pair after pair); names in family
// files repeat heavily, so most codes come from here instead of being worked out again.
#pragma once

#include <cstdint>
#include <string_view>

#include "match/name_code.h"

class SurnameCodeCache {
 public:
  // The code of the text, exactly as surname_code gives it.
  const SurnameCode& code_of(std::string_view text);

 private:
  static constexpr std::size_t kSlots = 1 << 14;
  static constexpr std::size_t kLongestText = 39;  // longer texts are coded every time

  struct Slot {
    std::uint64_t hash = 0;
    std::uint8_t length = 0;
    char text[kLongestText];
    SurnameCode code;
  };

  Slot slots_[kSlots];
  SurnameCode uncached_;
};

// The cache the matching side shares: one for each thread (the compare scores on every core).
SurnameCodeCache& shared_code_cache();
