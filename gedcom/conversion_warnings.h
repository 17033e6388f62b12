// The warnings of one conversion: what the reader read past (a line without a level number, say)
// without stopping. Each is one line of text naming the GEDCOM file and its line, such as
//   Queen.ged, line 3512: warning 501: a line without a level number, read as a continuation of the line before
// Every one is written to the database's warnings file (yourDB.log); the first few are kept for
// the summary shown when the conversion ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ConversionWarnings {
 public:
  static constexpr std::size_t kKept = 20;

  // log: where every warning goes, one a line (null: nowhere). Not owned.
  explicit ConversionWarnings(std::FILE* log = nullptr) : log_(log) {}

  // Counts the warning, keeps it among the first kKept, and writes it to the log.
  void add(const std::string& text);

  std::uint64_t count() const { return count_; }
  const std::vector<std::string>& first() const { return first_; }
  // False once a line could not be written to the log.
  bool logged() const { return logged_; }

 private:
  std::FILE* log_;
  std::uint64_t count_ = 0;
  std::vector<std::string> first_;
  bool logged_ = true;
};

// The text of a warning about a line of a file: "PATH, line N: warning NUMBER: WORDS" (without
// ", line N" when the line is not known, N = 0).
std::string warning_line(const char* path, std::uint32_t line, int number);
