// Which GEDCOM file each person of a database came from: for the evidence of a pair, and to key
// the decisions a user makes about pairs.
//
// The file <base>.src lies beside the database: a first line "KINFOLD SOURCES 1", then a line for
// each conversion into the database: where that conversion's lines begin in the .STD file, a tab,
// and the GEDCOM file's name without its folder (so that a folder moved or a file given by
// another path still names the same file). A person came from the last conversion that began at
// or before its line. The .STD, .hsh and .SRT files are as they always were: a database made
// before there were .src files still compares, its persons named by the database ("yourDB").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "match/person_database.h"

inline constexpr std::string_view kSourcesHeader = "KINFOLD SOURCES 1\n";

// The line a conversion whose persons begin at the offset of the .STD file adds for the GEDCOM
// file at the path.
std::string source_line(std::int64_t offset, std::string_view gedcom_path);

class DatabaseSources {
 public:
  DatabaseSources() = default;
  // Reads the database's .src file. A missing file, and lines it cannot read, leave the persons
  // they would name to the database's own name: the file names, it holds none of the data.
  explicit DatabaseSources(const DatabaseFiles& files);

  const std::string& file_of(std::int64_t offset) const;

 private:
  struct Source {
    std::int64_t first_offset;
    std::string file;
  };
  std::vector<Source> sources_;  // by first offset
  std::string unnamed_;
};
