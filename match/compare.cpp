#include "match/compare.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/message_sink.h"
#include "gedlib/ged_file.h"
#include "match/best_pairs.h"
#include "match/other_keys.h"
#include "match/rules.h"
#include "match/their_persons.h"

namespace {

constexpr int kCentreWidth = 73;
constexpr int kDashes = 74;

bool g_header_written = false;
const char* g_report_path = "";

// A report cut short by a full disk must never pass for a whole one: the first line that does not
// reach the file ends the compare.
void check_report_written() {
  std::FILE* report = report_file();
  if (report == nullptr || !std::ferror(report)) return;
  const std::string text = std::string("cannot write ") + g_report_path + ": " + std::strerror(errno);
  set_report_file(nullptr);  // the message cannot go into the report either
  post_message(text.c_str(), mcFatal);
}

void report_line(const std::string& line) {
  post_message(line.c_str(), mcReport);
  check_report_written();
}

// Appends a column: the text cut to width bytes and right-aligned in it, as "%*.*s" does, except
// that a cut never falls inside a UTF-8 character (the column is padded instead).
void append_column(std::string& line, const char* text, int width) {
  std::size_t length = std::strlen(text);
  if (length > static_cast<std::size_t>(width)) {
    length = static_cast<std::size_t>(width);
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  line.append(static_cast<std::size_t>(width) - length, ' ');
  line.append(text, length);
}

struct Column {
  const char* text;
  int width;
};

void write_columns(std::initializer_list<Column> columns) {
  std::string line;
  for (const Column& column : columns) {
    if (&column != columns.begin()) line.push_back('|');
    append_column(line, column.text, column.width);
  }
  report_line(line);
}

std::string today() {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  format_text(text, " %d %s %d", local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900);
  return text;
}

// "%s %s" of the given name and the surname, put together by hand: it runs for every candidate.
void post_name(const char* given_name, const char* surname, MessageChannel channel) {
  char text[summary_width::kGivenName + summary_width::kSurname + 2];
  const std::size_t given = std::strlen(given_name);
  std::memcpy(text, given_name, given);
  text[given] = ' ';
  std::strcpy(text + given + 1, surname);
  post_message(text, channel);
}

void post_name(const PersonRecord& person, MessageChannel channel) {
  post_name(person.single(PersonRecord::kGivenName), person.single(PersonRecord::kSurname), channel);
}

void report_records(const PersonSummary& your, const PersonRecord& their, std::int16_t score) {
  auto summary = std::make_unique<PersonSummary>();
  their.to_summary(summary.get());
  report_pair(&your, summary.get(), score);
}

// With bestonly the pairs are chosen only once every pair is scored; the persons of the pairs kept
// are then read again: yours from where their lines begin, theirs from memory.
void reread_line(std::FILE* file, std::int64_t offset, ParsedSummaryLine* line) {
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  parse_summary_line(file, line);
}

void report_best_pairs(const std::vector<FoundPair>& found, std::FILE* your_file, std::FILE* their_file,
                       const TheirPersons& their_persons) {
  auto your = std::make_unique<ParsedSummaryLine>();
  auto their = std::make_unique<ParsedSummaryLine>();
  for (const std::size_t at : choose_best_pairs(found)) {
    reread_line(your_file, found[at].your_offset, your.get());
    if (const PersonRecord* record = their_persons.at(found[at].their_offset)) {
      report_records(your->summary, *record, found[at].score);
    } else {
      reread_line(their_file, found[at].their_offset, their.get());
      report_pair(&your->summary, &their->summary, found[at].score);
    }
  }
}

// What one compare scores with: the rules, and how a pair that reaches the threshold is kept.
struct Scoring {
  RuleSet& rules;
  GedHashTable* keywords;
  std::vector<FoundPair>* found;  // with bestonly: the pairs to choose from once all are scored
};

void score_candidate(Scoring& scoring, const PersonSummary& your_summary, const PersonRecord& your,
                     std::int64_t your_offset, const PersonRecord& their, std::int32_t their_offset) {
  post_name(their, mcTheirRelative);
  std::int16_t score = 0;
  if (!score_reaches_threshold(&scoring.rules, scoring.keywords, your, their, &score)) return;
  if (scoring.found != nullptr) {
    scoring.found->push_back({your_offset, their_offset, score});
  } else {
    report_records(your_summary, their, score);
  }
}

// Scores your person against their persons found under the wide search's keys, each once: those
// whose surname codes like yours came from the surname index already, and those of your
// person's own conversion run are never offered.
void score_other_candidates(const OtherKeyIndex& keys, const TheirPersons& their_persons, Scoring& scoring,
                            const PersonSummary& your_summary, const SummaryCounts& your_counts,
                            const PersonRecord& your, const SummarySelection& selection, std::int64_t your_offset) {
  for (const std::int32_t offset : keys.candidates(your_summary, your_counts)) {
    const PersonRecord* their = their_persons.at(offset);
    if (their == nullptr) continue;
    if (their->code() == selection.wanted_code || their->submitter() == selection.excluded_submitter) continue;
    score_candidate(scoring, your_summary, your, your_offset, *their, offset);
  }
}

}  // namespace

void write_centred_line(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  const int indent = length < kCentreWidth ? (kCentreWidth - length) / 2 : 0;
  report_line(std::string(static_cast<std::size_t>(indent), ' ') + text);
}

void write_dash_line() { report_line(std::string(kDashes, '-')); }

void write_report_header() {
  write_centred_line("KINMATCH?");
  write_centred_line("Created By");
  write_centred_line("KINFOLD (r)");
  write_centred_line(today().c_str());
  report_line(" ");
  write_columns({{" ", 11}, {"GIVEN", 8}, {" ", 12}, {" ", 15}, {" ", 12}});
  write_columns({{"SURNAME", 11}, {"NAME", 8}, {"BIRTH DATE", 12}, {"BIRTH PLACE", 15}, {"DEATH DATE", 12}});
  write_dash_line();
  write_columns({{"MOTHER'S", 8}, {"MOMS'S MOM", 11}});
  write_columns({{"SURNAME", 8}, {"SURNAME", 11}, {"SPOUSE SURNAME", 14}, {"SP GVN", 8}, {"RFN NO", 7}, {"SUBMITTER", 9}});
  write_dash_line();
}

// A report without pairs still says what it is and when it was made, and that the compare ran to
// its end: an empty one would look like a compare that broke off.
void write_no_pair_note(std::int16_t threshold) {
  write_report_header();
  char note[64];
  format_text(note, "No pair reached the threshold of %d.", threshold);
  report_line(" ");
  write_centred_line(note);
  report_line(" ");
}

void write_person_lines(const PersonSummary* s) {
  write_columns({{s->surname, 11}, {s->givenName, 8}, {s->birthDate, 12}, {s->birthPlace, 15}, {s->deathDate, 12}});
  const bool married = static_cast<unsigned char>(s->marrNumber[0]) > '0';
  write_columns({{s->momSurname, 8},
                 {s->mothersMom, 11},
                 {married ? s->marriages[0].spouseSurname : "", 14},
                 {married ? s->marriages[0].spouseGivenName : "", 8},
                 {s->xref, 7},
                 {s->submitterNo, 9}});
}

void report_pair(const PersonSummary* your, const PersonSummary* their, std::int16_t score) {
  if (!g_header_written) {
    write_report_header();
    g_header_written = true;
  }
  char banner[100];
  format_text(banner, "               *************** (Score: %d) ***************", score);
  report_line(banner);
  write_person_lines(your);
  report_line(" ");
  report_line(" ");
  write_person_lines(their);
}

int compare_databases(const char* report_path, const char* your_path, const char* their_path,
                      std::int16_t default_threshold, const char* rules_path) {
  // Read only: a compare changes neither database.
  std::FILE* your_file = ged_fopen(your_path, "rb");
  std::FILE* their_file = ged_fopen(their_path, "rb");
  if (your_file == nullptr || their_file == nullptr) {
    if (your_file != nullptr) std::fclose(your_file);
    if (their_file != nullptr) std::fclose(their_file);
    return 0;
  }
  const long start = std::ftell(your_file);
  if (start < 0) post_message("ftell error", mcFatal);
  std::fseek(your_file, 0, SEEK_END);
  const long your_length = std::ftell(your_file);
  std::fseek(your_file, start, SEEK_SET);

  std::FILE* report = ged_fopen(report_path, "wb");
  if (report == nullptr) {
    std::fclose(your_file);
    std::fclose(their_file);
    return 0;
  }
  set_report_file(report);
  g_report_path = report_path;
  g_header_written = false;

  GedHashTable keywords{};
  build_keyword_table(&keywords);
  RuleSet rules;
  read_rule_file(&rules, default_threshold, rules_path);

  // Their persons are read once into memory: the index offers each again for every person of
  // yours with that surname code.
  TheirPersons their_persons;
  their_persons.load(their_file);
  OtherKeyIndex other_keys;
  if (rules.wide_search) other_keys.build(their_persons);

  if (std::fseek(your_file, 0, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  auto your_summary = std::make_unique<PersonSummary>();
  PersonRecordBuffer your_record;
  SummaryCounts your_counts{};
  SummarySelection selection{};
  std::vector<FoundPair> found;
  Scoring scoring{rules, &keywords, rules.best_only ? &found : nullptr};
  for (;;) {
    const std::int64_t your_offset = rules.best_only ? std::ftell(your_file) : -1;
    if (!read_summary_line(your_file, your_summary.get(), &your_counts, SummaryReadMode::Sequential, &selection)) break;
    const PersonRecord& your = your_record.hold(*your_summary, your_counts, selection.wanted_code, selection.excluded_submitter);
    post_name(your, mcYourRelative);
    char percent[24];
    const long long done = your_length > 0 ? std::ftell(your_file) * 100LL / your_length : 100;
    format_text(percent, "%lld", done);
    post_message(percent, mcPercent);
    while (const PersonRecord* their = their_persons.next_keyed(their_file, &selection)) {
      score_candidate(scoring, *your_summary, your, your_offset, *their, selection.taken_offset);
    }
    if (rules.wide_search) {
      score_other_candidates(other_keys, their_persons, scoring, *your_summary, your_counts, your, selection, your_offset);
    }
  }
  if (rules.best_only) report_best_pairs(found, your_file, their_file, their_persons);
  if (!g_header_written) write_no_pair_note(rules.threshold);
  write_dash_line();

  gedhash_destroy(&keywords);
  std::fclose(your_file);
  std::fclose(their_file);
  check_report_written();
  set_report_file(nullptr);
  if (std::fclose(report) != 0) {
    const std::string text = std::string("cannot write ") + report_path + ": " + std::strerror(errno);
    post_message(text.c_str(), mcFatal);
  }
  return 1;
}
