// The table of given-name variants: groups of names that are one name in another language, an
// older spelling, a pet form or an abbreviation (Johannes, Johann, Hans, John, Jan, Juan, Jean,
// Giovanni, ...).
//
// The file (shipped as data/given-names) holds one group per line: names separated by blanks or
// commas. A line whose first non-blank character is # is a comment; blank lines are skipped.
// Names are folded as given names are compared (case, accents and dots do not matter: "João",
// "JOAO" and "Joao." are one name). A name may stand in several groups ("Bert" is Albert,
// Robert, Herbert...); two names are variants when they share a group.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class GivenNameTable {
 public:
  // Reads the groups of the file at path into the table: false when it cannot be opened (the
  // table is then left as it was).
  bool load(const char* path);
  // Adds one line's names as a group (a comment or a line of fewer than two names adds none).
  void add_line(std::string_view line);

  // The groups of a folded name (upper case, plain letters), in ascending order.
  std::span<const std::uint32_t> groups_of(std::string_view folded_name) const;
  int group_count() const { return group_count_; }
  std::size_t name_count() const { return groups_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::vector<std::uint32_t>, Hash, std::equal_to<>> groups_;
  int group_count_ = 0;
};

// The file name the programs read the table from, in their working folder (beside "rules").
inline constexpr char kGivenNameTableFile[] = "given-names";

// The table g= consults. At its first use it is read from kGivenNameTableFile in the current
// folder, else from the installed one (gedlib/data_files.h); a missing file gives an empty table
// (no variants: g= still knows equal names, initials, abbreviations and call names). The engine
// runs on one thread.
const GivenNameTable& given_name_variants();
// Puts a table in its place (a program that keeps the file elsewhere, or a test).
void use_given_name_variants(GivenNameTable table);
// Counts the tables put in place: what was looked up in an earlier one is stale.
int given_name_variants_version();
