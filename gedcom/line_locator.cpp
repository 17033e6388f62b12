/*
 * Counts line ends from the start of a file up to a byte offset. line_number_at uses a LineCounter
 * once, while a LineCounter kept across calls only reads forward and reopens the file when asked
 * about an earlier offset.
 */
#include "gedcom/line_locator.h"

#include <utility>

std::uint32_t line_number_at(const char* path, long offset) { return LineCounter(path).line_at(offset); }

LineCounter::LineCounter(std::string path) : path_(std::move(path)) {}

LineCounter::~LineCounter() {
  if (file_ != nullptr) std::fclose(file_);
}

void LineCounter::rewind() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "rb");
  position_ = 0;
  line_ = 1;
  previous_ = -1;
  previous_ended_line_ = false;
}

std::uint32_t LineCounter::line_at(long offset) {
  // An offset behind the one already reached cannot be counted backwards, so the file is read
  // again from its start.
  if (file_ == nullptr || offset < position_) rewind();
  if (file_ == nullptr) return 0;
  char chunk[65536];
  while (position_ < offset) {
    const long wanted = offset - position_ < static_cast<long>(sizeof chunk) ? offset - position_ : sizeof chunk;
    const std::size_t got = std::fread(chunk, 1, static_cast<std::size_t>(wanted), file_);
    // A file shorter than the offset stops here, giving the line its last byte is on.
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const int byte = static_cast<unsigned char>(chunk[i]);
      const bool line_end = byte == '\n' || byte == '\r';
      // The second byte of a CR LF or LF CR pair ends no further line.
      const bool pair_end = line_end && previous_ended_line_ && previous_ != byte &&
                            (previous_ == '\n' || previous_ == '\r');
      if (line_end && !pair_end) ++line_;
      previous_ended_line_ = line_end && !pair_end;
      previous_ = byte;
    }
    position_ += static_cast<long>(got);
  }
  return line_;
}
