/*
 * Writes and reads the evidence file a pair a line, and takes the persons' .STD lines apart into
 * named fields. evidence_header_line and evidence_line build lines through append_tsv_line, and
 * read_evidence_file checks them back through split_tsv_line against the same column list, so
 * writing and reading agree only while kColumns and the cell order in evidence_line match.
 * person_fields names a line's fields from the tables below, sizing the marriage and child entries
 * by the line's own count fields. person_field and rule_weight pull single values out for the
 * review and the exports.
 */
#include "match/pair_evidence.h"

#include <charconv>
#include <fstream>
#include <span>

#include "match/tsv_cells.h"

namespace {

// The header cells, in the order evidence_line writes a pair's cells; read_evidence_file accepts a
// first line only when its cells equal these exactly.
const std::vector<std::string> kColumns = {"score",    "decision", "your_file",   "your_id",     "their_file",
                                           "their_id", "rules",    "your_person", "their_person"};

// The sixteen single fields of a .STD line, as a reader names them.
constexpr const char* kSingleFields[] = {
    "Surname",          "Marriages",       "Children",        "Given name",      "Submitter", "Id",
    "Sex",              "Birth date",      "Birth place",     "Death date",      "Death place",
    "Father's surname", "Mother's surname", "Mother's mother", "Mother's father", "Father's mother",
};
constexpr std::size_t kSingleCount = std::size(kSingleFields);
// An entry's fields are named by a word, the entry's number and what the field holds.
struct EntryField {
  const char* word;
  const char* holds;
};
// Six fields for each marriage, in the order they follow one another on the line after the single
// fields.
constexpr EntryField kMarriageFields[] = {{"Spouse", "surname"}, {"Spouse", "given name"}, {"Marriage", "date"},
                                          {"Marriage", "place"}, {"Spouse", "mother"},     {"Spouse", "father"}};
// Three fields for each child, after all the marriages' fields.
constexpr EntryField kChildFields[] = {{"Child", "given name"}, {"Child", "birth date"}, {"Child", "death date"}};

// Splits at every '|', but drops a trailing empty field: "a||b" gives "a", "", "b", while "a|b|"
// gives only "a", "b", and an empty line gives no fields at all.
std::vector<std::string> split_fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', begin)) {
    fields.emplace_back(line.substr(begin, bar - begin));
    begin = bar + 1;
  }
  if (begin < line.size()) fields.emplace_back(line.substr(begin));
  return fields;
}

// A missing or unreadable field counts 0, because from_chars leaves count untouched on failure;
// the result is held between 0 and most, so "5" with most 3 gives 3 and "-1" gives 0.
int count_field(const std::vector<std::string>& fields, std::size_t place, int most) {
  if (place >= fields.size()) return 0;
  int count = 0;
  std::from_chars(fields[place].data(), fields[place].data() + fields[place].size(), count);
  return count < 0 ? 0 : count > most ? most : count;
}

// True only for a non-empty cell that is wholly an int: "12" passes, "12x" and "" do not.
bool parse_score(const std::string& text, int* score) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *score);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

// Puts "tsv" after the last dot, or appends ".tsv" when there is no dot or the last dot lies in a
// directory name before the last '/': "out/Out.STD" gives "out/Out.tsv", "a.b/Out" gives
// "a.b/Out.tsv". Only '/' counts as a separator.
std::string evidence_path_for(const std::string& report_path) {
  const std::size_t dot = report_path.rfind('.');
  const std::size_t slash = report_path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return report_path + ".tsv";
  return report_path.substr(0, dot) + ".tsv";
}

std::string evidence_header_line() {
  std::string line;
  append_tsv_line(&line, kColumns);
  return line;
}

std::string evidence_line(const PairEvidence& pair) {
  // The rules share one cell, joined by newlines; read_evidence_file splits that cell at the same
  // newlines.
  std::string rules;
  for (const std::string& rule : pair.rules) {
    if (!rules.empty()) rules += '\n';
    rules += rule;
  }
  std::string line;
  append_tsv_line(&line, {std::to_string(pair.score), decision_token(pair.decision), pair.key.your_file,
                          pair.key.your_id, pair.key.their_file, pair.key.their_id, rules, pair.your_person,
                          pair.their_person});
  return line;
}

bool read_evidence_file(const std::string& path, std::vector<PairEvidence>* pairs, std::string* error) {
  pairs->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": run a compare first";
    return false;
  }
  std::string line;
  std::vector<std::string> cells;
  int line_number = 0;
  const auto fault = [&](const std::string& why) {
    *error = path + ", line " + std::to_string(line_number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (!split_tsv_line(line, &cells)) return fault("a backslash that stands for nothing");
    if (line_number == 1) {
      if (cells != kColumns) return fault("not the line naming the columns of a Kinfold evidence file");
      continue;
    }
    // Every line after the header must have exactly the nine cells.
    if (cells.size() != kColumns.size()) return fault("not a pair's " + std::to_string(kColumns.size()) + " cells");
    PairEvidence pair;
    if (!parse_score(cells[0], &pair.score)) return fault("\"" + cells[0] + "\" is not a score");
    if (!parse_decision(cells[1], &pair.decision)) return fault("\"" + cells[1] + "\" is not a decision");
    pair.key = {cells[2], cells[3], cells[4], cells[5]};
    // Splits the rules cell at each newline; an empty cell gives no rules.
    for (std::size_t begin = 0; begin < cells[6].size();) {
      std::size_t end = cells[6].find('\n', begin);
      if (end == std::string::npos) end = cells[6].size();
      pair.rules.push_back(cells[6].substr(begin, end - begin));
      begin = end + 1;
    }
    pair.your_person = cells[7];
    pair.their_person = cells[8];
    pairs->push_back(std::move(pair));
  }
  // A file with no lines, not even the header, is refused; one holding only the header gives no
  // pairs.
  if (line_number == 0) return fault("the file is empty");
  return true;
}

// Skips leading spaces and one '+', then reads a leading integer; from_chars accepts a '-', so "
// -30:..." gives -30, and text without leading digits leaves the weight at 0.
int rule_weight(std::string_view rule) {
  const std::size_t start = rule.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  int weight = 0;
  const char* begin = rule.data() + start + (rule[start] == '+' ? 1 : 0);
  std::from_chars(begin, rule.data() + rule.size(), weight);
  return weight;
}

std::vector<std::pair<std::string, std::string>> person_fields(std::string_view line) {
  const std::vector<std::string> fields = split_fields(line);
  std::vector<std::pair<std::string, std::string>> named;
  for (std::size_t i = 0; i < kSingleCount; ++i) {
    if (i == 1 || i == 2) continue;  // the counts: the entries below show them
    named.emplace_back(kSingleFields[i], i < fields.size() ? fields[i] : std::string());
  }
  // The entries begin right after all sixteen single fields, the two counts included.
  std::size_t at = kSingleCount;
  const auto add_entries = [&](int count, std::span<const EntryField> entry) {
    for (int n = 1; n <= count; ++n) {
      for (const EntryField& field : entry) {
        named.emplace_back(std::string(field.word) + " " + std::to_string(n) + " " + field.holds,
                           at < fields.size() ? fields[at] : std::string());
        ++at;
      }
    }
  };
  // Marriages come before children because the line holds them in that order: with counts "2" and
  // "1", Spouse 1 starts at place 16, Spouse 2 at 22 and Child 1 at 28. The counts are held to 3
  // and 12, and fields past the line's end come out "".
  add_entries(count_field(fields, 1, 3), kMarriageFields);
  add_entries(count_field(fields, 2, 12), kChildFields);
  return named;
}

// Splits the whole line on each call, so callers wanting several fields pay for a split each time.
std::string person_field(std::string_view line, std::size_t place) {
  const std::vector<std::string> fields = split_fields(line);
  return place < fields.size() ? fields[place] : std::string();
}
