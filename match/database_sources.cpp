/*
 * Reads the .src file into entries of first .STD offset and GEDCOM name, kept sorted by offset,
 * and answers which file an offset came from by taking the last entry that begins at or before it;
 * source_line writes one such entry line.
 */
#include "match/database_sources.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "match/tsv_cells.h"

std::string source_line(std::int64_t offset, std::string_view gedcom_path) {
  const std::size_t slash = gedcom_path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? gedcom_path : gedcom_path.substr(slash + 1);
  std::string line;
  append_tsv_line(&line, {std::to_string(offset), std::string(name)});
  return line;
}

DatabaseSources::DatabaseSources(const DatabaseFiles& files) : unnamed_(files.name()) {
  std::ifstream in(files.sources, std::ios::binary);
  std::string line;
  // Without the exact header line nothing is read, so every person falls to the database's own
  // name.
  if (!std::getline(in, line) || line + '\n' != kSourcesHeader) return;
  std::vector<std::string> cells;
  while (std::getline(in, line)) {
    if (!split_tsv_line(line, &cells) || cells.size() != 2 || cells[1].empty()) continue;
    std::int64_t offset = 0;
    const auto [end, error] = std::from_chars(cells[0].data(), cells[0].data() + cells[0].size(), offset);
    // Trailing characters and negative offsets drop the line.
    if (error != std::errc() || end != cells[0].data() + cells[0].size() || offset < 0) continue;
    sources_.push_back({offset, cells[1]});
  }
  // Stable, so among equal offsets the one listed last wins in file_of.
  std::stable_sort(sources_.begin(), sources_.end(),
                   [](const Source& a, const Source& b) { return a.first_offset < b.first_offset; });
}

const std::string& DatabaseSources::file_of(std::int64_t offset) const {
  const auto after = std::upper_bound(sources_.begin(), sources_.end(), offset,
                                      [](std::int64_t at, const Source& source) { return at < source.first_offset; });
  // With entries 0 "a.ged" and 500 "b.ged", offset 499 gives a.ged and 500 gives b.ged; an empty
  // list gives unnamed_.
  return after == sources_.begin() ? unnamed_ : std::prev(after)->file;
}
