// Breaking a long message into lines for a message box, which shows each line whole and is never
// wider than the screen.
#pragma once

#include <cstddef>
#include <string>

// The text (UTF-8) with a line feed at the last blank before each line would pass width
// characters; a word longer than a line is cut between characters. Line feeds already there are
// kept.
inline std::string wrapText(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t columns = 0;                  // characters on the current line
  std::size_t last_blank = std::string::npos;  // in wrapped, on the current line
  std::size_t after_blank = 0;              // characters on the current line after that blank
  for (const char c : text) {
    const bool starts_character = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (c == '\n') {
      wrapped += c;
      columns = 0;
      last_blank = std::string::npos;
      continue;
    }
    if (starts_character && columns >= width) {
      if (c == ' ') {  // the line is full just before this blank: the blank becomes the break
        wrapped += '\n';
        columns = 0;
        last_blank = std::string::npos;
        continue;
      }
      if (last_blank != std::string::npos) {
        wrapped[last_blank] = '\n';
        columns = after_blank;
      } else {
        wrapped += '\n';
        columns = 0;
      }
      last_blank = std::string::npos;
    }
    if (c == ' ') {
      last_blank = wrapped.size();
      after_blank = 0;
    } else if (starts_character && last_blank != std::string::npos) {
      ++after_blank;
    }
    wrapped += c;
    if (starts_character) ++columns;
  }
  return wrapped;
}
