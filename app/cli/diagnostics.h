// Error reporting for kinfold-cli's diagnostic commands (records, xref): every library error is
// printed on standard error as the library's default handler prints it (its number, and the line
// concerned where there is one), reading goes on, and the errors are counted for the exit status.
#pragma once

#include <cstdio>

class CountedErrors {
 public:
  CountedErrors();   // installs the counting handler
  ~CountedErrors();  // and takes it away
  CountedErrors(const CountedErrors&) = delete;
  CountedErrors& operator=(const CountedErrors&) = delete;

  long count() const;
};

// True when the file begins with a UTF-16 byte-order mark: such a file must be saved as UTF-8 or
// ANSEL first, and the command says so instead of reporting every second byte.
bool refuse_utf16(std::FILE* file, const char* command, const char* path);
