// Pieces the character-set decoders share (charset.cpp, charset_ansel.cpp); not for other callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace charset_internal {

inline constexpr char32_t kReplacement = 0xFFFD;

// Appends one code point (below U+110000, not a surrogate) as UTF-8.
inline void append_code_point(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    out->append(bytes, 2);
  } else if (code < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (code & 0x3F))};
    out->append(bytes, 3);
  } else {
    const char bytes[] = {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                          static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    out->append(bytes, 4);
  }
}

// The number of leading bytes of text below 0x80, which every set here but UTF-16 passes on as is.
std::size_t ascii_prefix_length(std::string_view text);

// ANSEL (ANSI Z39.47 with the GEDCOM additions) to UTF-8.
void append_ansel_utf8(std::string_view text, std::string* out);

}  // namespace charset_internal
