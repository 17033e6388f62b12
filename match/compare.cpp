#include "match/compare.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/message_sink.h"
#include "gedlib/ged_file.h"
#include "match/best_pairs.h"
#include "match/compare_review.h"
#include "match/other_keys.h"
#include "match/pair_evidence.h"
#include "match/pair_scoring.h"
#include "match/pair_stash.h"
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

// The evidence of the pairs reported, when the compare keeps it for the review.
struct EvidenceOut {
  std::FILE* file = nullptr;
  const CompareReview* review = nullptr;
  const RuleSet* rules = nullptr;
};
EvidenceOut g_evidence;

void check_evidence_written() {
  if (g_evidence.file == nullptr || !std::ferror(g_evidence.file)) return;
  const std::string text = "cannot write " + g_evidence.review->evidence_path + ": " + std::strerror(errno);
  g_evidence.file = nullptr;
  post_message(text.c_str(), mcFatal);
}

// A person of a pair as it is reported: its summary, and where its line begins in its .STD file.
struct ReportedPerson {
  const PersonSummary* summary;
  SummaryCounts counts;
  std::int64_t offset;
};

// Writes a pair into the report and its evidence, held: the rules that held (score_pair).
void report_found(const ReportedPerson& your, const ReportedPerson& their, std::int16_t score, std::uint32_t held) {
  report_pair(your.summary, their.summary, score);
  if (g_evidence.file == nullptr) return;
  PairEvidence evidence;
  evidence.score = score;
  evidence.key = g_evidence.review->key_of(your.offset, your.summary->xref, their.offset, their.summary->xref);
  evidence.decision = g_evidence.review->decisions.find(evidence.key);
  for (std::size_t i = 0; i < g_evidence.rules->in_use; ++i) {
    if ((held >> i & 1u) != 0) evidence.rules.push_back(g_evidence.rules->rules[i]);
  }
  evidence.your_person = summary_line_text(*your.summary, your.counts.marriages, your.counts.children);
  evidence.their_person = summary_line_text(*their.summary, their.counts.marriages, their.counts.children);
  const std::string line = evidence_line(evidence);
  std::fwrite(line.data(), 1, line.size(), g_evidence.file);
  check_evidence_written();
}

void report_with_record(const ReportedPerson& your, const PersonRecord& their, std::int64_t their_offset,
                        std::int16_t score, std::uint32_t held) {
  auto summary = std::make_unique<PersonSummary>();
  their.to_summary(summary.get());
  report_found(your, {summary.get(), their.counts(), their_offset}, score, held);
}

// With bestonly the pairs are chosen only once every pair is scored; the persons of the pairs kept
// are then read again: yours from where their lines begin, theirs from memory.
void reread_line(std::FILE* file, std::int64_t offset, ParsedSummaryLine* line) {
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  parse_summary_line(file, line);
}

// Reports a pair kept aside (with bestonly, or by a compare in parts): both persons read again,
// yours from where its line begins, theirs from memory when the part in memory holds it.
class FoundPairReport {
 public:
  FoundPairReport(std::FILE* your_file, std::FILE* their_file, const TheirPersons& their_persons)
      : your_file_(your_file), their_file_(their_file), their_persons_(their_persons) {}

  void report(const FoundPair& pair) {
    reread_line(your_file_, pair.your_offset, your_.get());
    const ReportedPerson your{&your_->summary, your_->counts, pair.your_offset};
    if (const PersonRecord* record = their_persons_.at(pair.their_offset)) {
      report_with_record(your, *record, pair.their_offset, pair.score, pair.held);
    } else {
      reread_line(their_file_, pair.their_offset, their_.get());
      report_found(your, {&their_->summary, their_->counts, pair.their_offset}, pair.score, pair.held);
    }
  }

 private:
  std::FILE* your_file_;
  std::FILE* their_file_;
  const TheirPersons& their_persons_;
  std::unique_ptr<ParsedSummaryLine> your_ = std::make_unique<ParsedSummaryLine>();
  std::unique_ptr<ParsedSummaryLine> their_ = std::make_unique<ParsedSummaryLine>();
};

void report_best_pairs(const std::vector<FoundPair>& found, std::FILE* your_file, std::FILE* their_file,
                       const TheirPersons& their_persons) {
  FoundPairReport report(your_file, their_file, their_persons);
  for (const std::size_t at : choose_best_pairs(found)) report.report(found[at]);
}

// Your persons go to the workers in blocks of this many: few enough that the progress shown moves
// several times a second however many candidates each person has. Rules weighed on the calling
// thread take one person at a time, so that the pairs of the persons before are in the report
// when a rule fails.
constexpr std::size_t kBlockPersons = 32;

void skip_line_ends(std::FILE* file) {
  int c = std::getc(file);
  while (c == '\r' || c == '\n') c = std::getc(file);
  if (c != EOF) std::ungetc(c, file);
}

// Reads up to a block of your persons, each with the walk through their index under its code.
std::unique_ptr<YourBlock> read_block(std::FILE* your_file, long your_length, std::FILE* their_file,
                                      TheirPersons* their_persons, std::size_t persons, bool walks) {
  auto block = std::make_unique<YourBlock>();
  while (block->persons.size() < persons) {
    YourPerson person;
    person.summary = std::make_unique<PersonSummary>();
    // The line begins past the end of the one before: the reads stop at a line's last "|".
    skip_line_ends(your_file);
    person.offset = std::ftell(your_file);
    if (!read_summary_line(your_file, person.summary.get(), &person.counts, SummaryReadMode::Sequential,
                           &person.selection)) {
      break;
    }
    person.percent = your_length > 0 ? std::ftell(your_file) * 100LL / your_length : 100;
    if (walks) person.walk = &their_persons->walk(their_file, person.selection.wanted_code);
    block->persons.push_back(std::move(person));
  }
  return block;
}

// How far the compare has come: through part `part` of `parts`, your file read `percent` far.
struct Progress {
  int part = 0;
  int parts = 1;
};

using PairTaker = std::function<void(const YourPerson&, const ScoredPair&)>;

// Shows a scored block's progress and hands its pairs on, in the order found.
void take_block(const YourBlock& block, const Progress& progress, const PairTaker& take) {
  auto pair = block.pairs.begin();
  for (std::uint32_t i = 0; i < block.persons.size(); ++i) {
    const YourPerson& person = block.persons[i];
    post_name(person.summary->givenName, person.summary->surname, mcYourRelative);
    char percent[24];
    format_text(percent, "%lld", std::min(100LL, (progress.part * 100LL + person.percent) / progress.parts));
    post_message(percent, mcPercent);
    if (person.last_candidate != nullptr) post_name(*person.last_candidate, mcTheirRelative);
    for (; pair != block.pairs.end() && pair->person == i; ++pair) take(person, *pair);
  }
}

// Scores every person of your file against their persons in memory; returns the pairs scored.
std::uint64_t score_your_file(RuleSet* rules, GedHashTable* keywords, std::FILE* your_file, long your_length,
                              std::FILE* their_file, TheirPersons* their_persons, const OtherKeyIndex* wide,
                              const SelectiveKeyIndex* selective, const CompareReview* review,
                              const Progress& progress, const PairTaker& take) {
  if (std::fseek(your_file, 0, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  std::uint64_t pairs_scored = 0;
  PairScoring scoring(rules, keywords, *their_persons, wide, selective, compare_threads(), review);
  bool more = true;
  while (more || scoring.waiting() > 0) {
    while (more && scoring.waiting() < scoring.enough_waiting()) {
      const std::size_t persons = scoring.on_workers() ? kBlockPersons : 1;
      std::unique_ptr<YourBlock> block =
          read_block(your_file, your_length, their_file, their_persons, persons, selective == nullptr);
      more = block->persons.size() == persons;
      if (!block->persons.empty()) scoring.submit(std::move(block));
    }
    if (const std::unique_ptr<YourBlock> block = scoring.next_scored()) {
      pairs_scored += block->pairs_scored;
      take_block(*block, progress, take);
    }
  }
  return pairs_scored;
}

// Their database is held in memory in parts of this many bytes of their .STD file (the records
// take about 1.7 times as much, their keys half as much again) when the rules find candidates by
// selective keys and weigh each pair apart; KINFOLD_PART_BYTES sets another size.
constexpr std::int64_t kPartBytes = std::int64_t{64} << 20;

std::int64_t part_bytes() {
  const char* wanted = std::getenv("KINFOLD_PART_BYTES");
  if (wanted != nullptr && *wanted != '\0') {
    const long long bytes = std::atoll(wanted);
    if (bytes >= 1) return bytes;
  }
  return kPartBytes;
}

// A pair's place among your person's pairs in one pass over their whole file: the selective
// keys' pairs first, newest line first, then the wide search's, in file order.
std::uint64_t order_in_one_pass(const ScoredPair& pair, std::uint32_t first_line) {
  const std::uint64_t line = std::uint64_t{first_line} + pair.their_line;
  return pair.found == ScoredPair::Found::by_surname ? UINT32_MAX - line : (std::uint64_t{1} << 33) + line;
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
                      std::int16_t default_threshold, const char* rules_path, CompareCounts* counts,
                      const CompareReview* review) {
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

  prepare_rules(&rules, &keywords);
  g_evidence = EvidenceOut{};
  if (review != nullptr) {
    g_evidence = {ged_fopen(review->evidence_path.c_str(), "wb"), review, &rules};
    if (g_evidence.file == nullptr) {
      gedhash_destroy(&keywords);
      set_report_file(nullptr);
      std::fclose(report);
      std::fclose(your_file);
      std::fclose(their_file);
      return 0;
    }
    const std::string header = evidence_header_line();
    std::fwrite(header.data(), 1, header.size(), g_evidence.file);
    check_evidence_written();
  }
  std::vector<FoundPair> found;  // with bestonly: the pairs to choose from once all are scored
  std::uint64_t pairs_scored = 0;
  int their_parts = 1;
  TheirPersons their_persons;
  OtherKeyIndex other_keys;
  SelectiveKeyIndex selective_keys;
  const auto build_keys = [&] {
    if (rules.selective_search) selective_keys.build(their_persons);
    if (rules.wide_search) other_keys.build(their_persons, rules.selective_search ? &selective_keys : nullptr);
  };
  const OtherKeyIndex* wide = rules.wide_search ? &other_keys : nullptr;
  const SelectiveKeyIndex* selective = rules.selective_search ? &selective_keys : nullptr;

  std::fseek(their_file, 0, SEEK_END);
  const long their_length = std::ftell(their_file);
  const std::int64_t part_size = part_bytes();
  if (!rules.selective_search || !rules_weigh_apart(rules) || their_length <= part_size) {
    // Their persons are read once into memory: the index offers each again for every person of
    // yours with that surname code.
    their_persons.load(their_file);
    build_keys();
    pairs_scored = score_your_file(&rules, &keywords, your_file, your_length, their_file, &their_persons, wide,
                                   selective, review, Progress{}, [&](const YourPerson& person, const ScoredPair& pair) {
                                     if (rules.best_only) {
                                       found.push_back({person.offset, pair.their_offset, pair.score, pair.held});
                                     } else {
                                       report_with_record({person.summary.get(), person.counts, person.offset},
                                                          *pair.their, pair.their_offset, pair.score, pair.held);
                                     }
                                   });
  } else {
    // Their persons one part at a time, each against all of yours; the pairs are put back into
    // the order of one pass once every part is scored.
    PairStash stash;
    Progress progress{0, static_cast<int>((their_length + part_size - 1) / part_size)};
    std::uint32_t first_line = 0;
    for (std::int64_t begin = 0; begin >= 0; ++progress.part) {
      begin = their_persons.load_part(their_file, begin, part_size);
      build_keys();
      stash.begin_part();
      progress.parts = std::max(progress.parts, progress.part + 1);
      pairs_scored += score_your_file(&rules, &keywords, your_file, your_length, their_file, &their_persons, wide,
                                      selective, review, progress, [&](const YourPerson& person, const ScoredPair& pair) {
                                        stash.add({person.offset, order_in_one_pass(pair, first_line),
                                                   pair.their_offset, pair.score, pair.held});
                                      });
      first_line += static_cast<std::uint32_t>(their_persons.size());
    }
    their_parts = progress.part;
    // The last part goes before the pairs are put in order and chosen: each is read again from
    // the files.
    selective_keys = SelectiveKeyIndex();
    other_keys = OtherKeyIndex();
    their_persons = TheirPersons();
    FoundPairReport report(your_file, their_file, their_persons);
    stash.merge([&](const StashedPair& pair) {
      const FoundPair kept{pair.your_offset, pair.their_offset, pair.score, pair.held};
      if (rules.best_only) {
        found.push_back(kept);
      } else {
        report.report(kept);
      }
    });
  }
  if (counts != nullptr) *counts = {pairs_scored, their_parts};
  if (rules.best_only) report_best_pairs(found, your_file, their_file, their_persons);
  if (!g_header_written) write_no_pair_note(rules.threshold);
  write_dash_line();

  gedhash_destroy(&keywords);
  std::fclose(your_file);
  std::fclose(their_file);
  check_report_written();
  if (g_evidence.file != nullptr) {
    check_evidence_written();
    std::FILE* evidence = std::exchange(g_evidence.file, nullptr);
    if (std::fclose(evidence) != 0) {
      const std::string text = "cannot write " + review->evidence_path + ": " + std::strerror(errno);
      post_message(text.c_str(), mcFatal);
    }
  }
  set_report_file(nullptr);
  if (std::fclose(report) != 0) {
    const std::string text = std::string("cannot write ") + report_path + ": " + std::strerror(errno);
    post_message(text.c_str(), mcFatal);
  }
  return 1;
}
