// What kinfold-cli and the desktop share about the person databases: the shape of their surname
// indexes, the compare's default threshold, and how a file is looked for.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "gedlib/data_files.h"
#include "match/person_index.h"

inline constexpr std::int32_t kDatabaseBuckets = kPersonIndexBuckets;
inline constexpr std::int32_t kDatabaseMemoryLimit = kPersonIndexMemoryLimit;
inline constexpr std::int16_t kDefaultThreshold = 200;      // a "threshhold" line of rules replaces it

// True when path names a regular file (its content is not looked at): a database "exists" when
// its .STD file does, whichever run of the program made it.
inline bool regular_file_exists(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// What a conversion reads beside the GEDCOM file, in the current directory or installed (submit,
// which the conversion changes, is copied from the installed template when the folder has none).
inline constexpr std::initializer_list<const char*> kConversionFiles = {"km.grm", "submit"};

// The first of the names that is neither a file in the current directory nor an installed one,
// or null when all are found: a missing one is named before anything is written.
inline const char* first_missing_file(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!data_file_available(name)) return name;
  }
  return nullptr;
}
