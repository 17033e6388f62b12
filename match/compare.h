// The compare: every person of your database against the persons of their database whose
// surnames code alike, scored with the rules; the pairs that reach the threshold go into the
// report.
//
// The report (Out.STD), every line written on the message sink's report channel (CR LF, flushed):
// a header before the first reported pair (title lines, today's date, column headings), then per
// pair a score banner and two lines for each person, and at the end a line of 74 dashes. A report
// without pairs has the header, a centred note naming the threshold, then the dashes. Columns
// are right-aligned and cut to their width, joined by "|".
//
// With a bestonly line in the rules file, each person of either database stands in one reported
// pair at most (choose_best_pairs); the pairs kept are reported in the order found.
#pragma once

#include <cstdint>

#include "match/person_summary.h"

struct CompareReview;

// What a compare did, for those who measure it.
struct CompareCounts {
  std::uint64_t pairs_scored = 0;
  int their_parts = 1;  // the parts their database was held in memory in, one after another
};

// Compares your .STD file with their .STD file, whose persons are found through their index
// (set_their_index), into the report file. The rules file's threshold line replaces the default
// threshold. The pairs are scored on compare_threads() threads when the rules allow it; the
// report is the same on any number. Returns 1 when done; every failure is fatal (0 only when a
// file could not be opened and the error handler let the program go on).
// With a review, the evidence of every reported pair goes into its evidence file as well, and the
// pairs its decisions call "Not same" are passed over.
int compare_databases(const char* report_path, const char* your_path, const char* their_path,
                      std::int16_t default_threshold, const char* rules_path = "rules",
                      CompareCounts* counts = nullptr, const CompareReview* review = nullptr);

// The pieces of the report.
void report_pair(const PersonSummary* your, const PersonSummary* their, std::int16_t score);
void write_report_header();
void write_person_lines(const PersonSummary* summary);
void write_centred_line(const char* text);
void write_no_pair_note(std::int16_t threshold);
void write_dash_line();
