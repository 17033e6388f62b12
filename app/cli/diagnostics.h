// Error reporting for kinfold-cli's diagnostic commands (records, xref): library errors are
// printed on standard error as the library's default handler prints them (its number, and the
// line concerned where there is one), reading goes on, and the errors are counted for the exit
// status. A damaged file can hold millions of faults: only the first kShownErrors are printed,
// and print_unshown_count names how many more there were. Warnings (what the reader read past,
// such as a line without a level number) are printed the same way, marked as warnings and with
// the file's line, counted apart: they never make the exit status.
#pragma once

#include <cstdio>

inline constexpr long kShownErrors = 100;

class CountedErrors {
 public:
  // Installs the counting handlers; path: the file read, whose lines the warnings name, and
  // read_path the file its bytes come from when that is another (the UTF-8 copy of a UTF-16 file).
  explicit CountedErrors(const char* path = nullptr, const char* read_path = nullptr);
  ~CountedErrors();  // and takes them away
  CountedErrors(const CountedErrors&) = delete;
  CountedErrors& operator=(const CountedErrors&) = delete;

  long count() const;
  long warnings() const;

  // One line on standard error, "kinfold-cli COMMAND: N more errors not shown", when errors
  // were left unprinted (and the same for warnings); nothing otherwise.
  void print_unshown_count(const char* command) const;
};

// True when the file begins with a UTF-16 byte-order mark: such a file must be saved as UTF-8 or
// ANSEL first, and the command says so instead of reporting every second byte.
bool refuse_utf16(std::FILE* file, const char* command, const char* path);
