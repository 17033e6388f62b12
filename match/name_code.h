// The six-digit phonetic code of a name.
//
// Names spelled differently by different researchers (Schmidt, Smith; Moskowitz, Moskovitz) get
// the same code, and two texts "sound alike" when their codes are equal. The coding follows the
// letter groups and digits of Daitch-Mokotoff Soundex, with one code per name; the group table in
// name_code.cpp is the binding definition. Accented Latin letters in UTF-8 are folded to their
// base letters first (latin_fold.h).
//
// Uses: the person index keys each person by the code of the surname, the compare reads only
// the other database's persons with the same code, and the rule operators s= and s! compare
// any two texts by their codes.
#pragma once

#include <cstdint>
#include <string_view>

struct SurnameCode {
  char text[7];  // six decimal digits, or "------" for a name that does not begin with a letter

  std::string_view view() const { return {text, 6}; }
  bool begins_with_letter() const { return text[0] != '-'; }
  friend bool operator==(const SurnameCode& a, const SurnameCode& b) { return a.view() == b.view(); }
};

// The code of a name (a NUL byte ends the name). Pure and allocation-free; every input, of any
// length, has a code.
SurnameCode surname_code(std::string_view name);

// 0 when the two texts sound alike. A first text that does not begin with a letter sounds like
// nothing (1), not even itself; otherwise the ordered comparison of the two codes.
int surname_code_compare(std::string_view first, std::string_view second);

// The code as an index key: its six digits read as a decimal number; "------" is 0, the same
// key as "000000".
std::uint32_t surname_code_key(const SurnameCode& code);
