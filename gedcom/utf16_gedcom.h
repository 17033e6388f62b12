// A UTF-16 GEDCOM file read through a UTF-8 copy.
//
// The reader, the cross-reference index and the grammar walk all read bytes whose line structure
// is ASCII; a UTF-16 file's is not. So a file that begins with a UTF-16 byte-order mark is written
// out once as UTF-8, to a temporary file that lives as long as this object, and read from there.
// Its lines are the same lines: a line number names the same line in both. (Offsets in the copy
// are those of the UTF-8 text, not of the file on disk.)
#pragma once

#include <string>

class Utf16Copy {
 public:
  // Makes the copy when the file is UTF-16. A copy that cannot be made is fatal (the message sink),
  // naming the file and the reason.
  explicit Utf16Copy(const char* gedcom_path);
  ~Utf16Copy();
  Utf16Copy(const Utf16Copy&) = delete;
  Utf16Copy& operator=(const Utf16Copy&) = delete;

  // The file to read: the copy, or the file itself when it is not UTF-16.
  const char* path() const { return copy_.empty() ? original_ : copy_.c_str(); }
  bool copied() const { return !copy_.empty(); }

 private:
  const char* original_;
  std::string copy_;
};
