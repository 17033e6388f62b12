/*
 * Builds, from a text file with one group of given names per line, a map from each folded name to
 * the numbers of the groups it appears in. add_line gives each line of at least two distinct names
 * the next group number, and load feeds it the file line by line. given_name_variants loads one
 * shared table on first use, and use_given_name_variants replaces that table and counts each
 * replacement in a version number.
 */
#include "match/given_name_table.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "gedlib/data_files.h"
#include "match/name_fold.h"

// Blank lines and lines starting with '#' are skipped. Names are separated by blanks, commas or
// line ends, so a trailing '\r' is dropped too.
void GivenNameTable::add_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || line[first] == '#') return;
  std::vector<std::string> names;
  std::size_t at = first;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find_first_of(" \t\r\n,", at), line.size());
    FoldedNames folded;
    fold_given_names(line.substr(at, end - at), 0, &folded);
    // A table name with a hyphen or inner dot ("Hans-Jürgen") is its folded names run together.
    std::string name;
    // If a name folds to nothing it is not added.
    for (int i = 0; i < folded.count; ++i) name += folded.name(i);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    at = line.find_first_not_of(" \t\r\n,", end);
    if (at == std::string_view::npos) break;
  }
  // A line with fewer than two distinct names takes no group number. A name listed on several
  // lines collects each line's group.
  if (names.size() < 2) return;
  const auto group = static_cast<std::uint32_t>(group_count_++);
  for (std::string& name : names) groups_[std::move(name)].push_back(group);
}

bool GivenNameTable::load(const char* path) {
  // Returns false only when the file cannot be opened. It is read byte by byte, and the last line
  // is still added when it has no final newline.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return false;
  std::string line;
  for (int c; (c = std::fgetc(file.get())) != EOF;) {
    if (c == '\n') {
      add_line(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  add_line(line);
  return true;
}

// The span views the stored vector, so it stays valid only while the table is neither changed nor
// replaced.
std::span<const std::uint32_t> GivenNameTable::groups_of(std::string_view folded_name) const {
  const auto found = groups_.find(folded_name);
  if (found == groups_.end()) return {};
  return found->second;
}

namespace {

std::unique_ptr<GivenNameTable>& shared_table() {
  static std::unique_ptr<GivenNameTable> table;
  return table;
}

int g_version = 0;

}  // namespace

// A missing or unreadable file is not reported here; it leaves an empty table, and every name then
// has no groups.
const GivenNameTable& given_name_variants() {
  std::unique_ptr<GivenNameTable>& table = shared_table();
  if (!table) {
    table = std::make_unique<GivenNameTable>();
    table->load(data_file_path(kGivenNameTableFile).c_str());
  }
  return *table;
}

// The previous table is destroyed, so references got earlier from given_name_variants() must not
// be used after this. The version goes up by one with each replacement.
void use_given_name_variants(GivenNameTable table) {
  shared_table() = std::make_unique<GivenNameTable>(std::move(table));
  ++g_version;
}

int given_name_variants_version() { return g_version; }
