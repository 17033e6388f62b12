#include "gedcom/line_locator.h"

#include <cstdio>

std::uint32_t line_number_at(const char* path, long offset) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  std::uint32_t line = 1;
  int previous = -1;  // the last byte, once it has been counted as a line end or not
  bool previous_ended_line = false;
  char chunk[65536];
  long position = 0;
  while (position < offset) {
    const long wanted = offset - position < static_cast<long>(sizeof chunk) ? offset - position : sizeof chunk;
    const std::size_t got = std::fread(chunk, 1, static_cast<std::size_t>(wanted), file);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const int byte = static_cast<unsigned char>(chunk[i]);
      const bool line_end = byte == '\n' || byte == '\r';
      // The second byte of a CR LF or LF CR pair ends no further line.
      const bool pair_end = line_end && previous_ended_line && previous != byte &&
                            (previous == '\n' || previous == '\r');
      if (line_end && !pair_end) ++line;
      previous_ended_line = line_end && !pair_end;
      previous = byte;
    }
    position += static_cast<long>(got);
  }
  std::fclose(file);
  return line;
}
