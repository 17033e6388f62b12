// The number of the line at a byte offset of a GEDCOM file, for messages that send the user to
// the line to mend.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The 1-based number of the line that holds byte `offset` of the file at `path`. Every line end
// the reader accepts counts once: CR LF, LF CR, LF and CR. Zero when the file cannot be read.
std::uint32_t line_number_at(const char* path, long offset);

// The line numbers of many offsets of one file, as line_number_at counts them: an offset at or
// behind the last one asked is counted on from there, so that the findings of a walk through the
// file (in file order) cost one reading of it, not one each.
class LineCounter {
 public:
  explicit LineCounter(std::string path);
  ~LineCounter();
  LineCounter(const LineCounter&) = delete;
  LineCounter& operator=(const LineCounter&) = delete;

  // Zero when the file cannot be read.
  std::uint32_t line_at(long offset);

 private:
  void rewind();

  std::string path_;
  std::FILE* file_ = nullptr;
  long position_ = 0;
  std::uint32_t line_ = 1;
  int previous_ = -1;  // the last byte, once it has been counted as a line end or not
  bool previous_ended_line_ = false;
};
