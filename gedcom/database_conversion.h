// A GEDCOM file converted into a person database (BASE.STD, BASE.hsh, BASE.SRT), all or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a conversion did, for the summary the user sees when it ends.
struct ConversionSummary {
  std::uint64_t persons = 0;                // written by this conversion
  std::uint64_t warnings = 0;               // all of them, each a line of the log
  std::vector<std::string> first_warnings;  // the first few
  std::string log_path;                     // the warnings file beside the database (BASE.log)
};

// Converts the GEDCOM file into the database with the base path (yourDB, theirDB): its persons
// are added to the database, or, with begin_new, replace what it held. Every failure is fatal
// (through the message sink), and leaves the database and `submit` as they were.
//
// The conversion's warnings are written to BASE.log, one a line, as part of the same change: a
// new database gets a new log (empty when there were none), an --add appends its warnings to the
// log, which thus names every warning of the files the database holds (each names its file).
ConversionSummary convert_into_database(const char* gedcom_path, const char* base, bool begin_new);

// The summary of a conversion, one line each: "FILE: N persons converted (M warnings)", then the
// first `shown` warnings, then "... and K more in BASE.log" when there were more.
std::vector<std::string> conversion_summary_lines(const char* gedcom_path, const ConversionSummary& summary,
                                                  std::size_t shown);

// How many warnings a summary shows.
inline constexpr std::size_t kSummaryWarnings = 10;
