// Text from the files (reports, persons' fields) as the screen shows it: one character a column.
#pragma once

#include <string>
#include <string_view>

// A control character as a blank, so that it cannot move the cursor.
inline wchar_t shownChar(char32_t code) {
  if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0)) return L' ';
  return static_cast<wchar_t>(code);
}

// The text's characters: files are UTF-8 (names with accents); a byte that starts no valid UTF-8
// sequence stands for its Latin-1 character, so older files still show.
inline std::wstring displayText(std::string_view text) {
  std::wstring shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      shown.push_back(shownChar(lead));
      ++i;
      continue;
    }
    shown.push_back(shownChar(code));
    i += static_cast<std::size_t>(length);
  }
  return shown;
}
