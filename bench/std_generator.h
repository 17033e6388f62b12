// Synthetic person databases for benchmarks: "your" and "their" .STD files with their surname
// indexes, as two conversions of real family trees would leave them.
//
// A database is a sequence of families. A family grows from a founder down two to five
// generations: every child carries the father's surname, every marriage brings a spouse with a
// surname of its own (and, mostly, the spouse as a person of the tree), and daughters' children
// carry their husbands' surnames. Family surnames and spouses' surnames are drawn from one
// skewed distribution (a few common names, a long tail of rare ones), so that a tree concentrates
// on its families' names the way real ones do. Dates, places and given names follow the
// family's home country, with the mix of exact, partial and estimated dates that transcribed
// records have.
//
// Their database re-enters a share of your families as another researcher would have recorded
// them: some persons left out, surnames in a spelling of his own (one that sounds alike), dates
// vaguer or missing, places shorter. Those persons give the compare its high-scoring pairs; the
// rest of their database is families of its own.
//
// Everything is drawn from a fixed seed with a generator of the file's own, so the same options
// give the same bytes on every platform and with every standard library. Memory stays small:
// each family is made, written and dropped (a re-entered family is made again from its seed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DatabasePairOptions {
  std::size_t persons = 100000;  // in each of the two databases
  double overlap = 0.1;          // share of their persons that re-enter persons of yours
  std::uint64_t seed = 1851;
};

struct DatabasePairResult {
  std::size_t your_persons = 0;
  std::size_t their_persons = 0;
  std::size_t reentered_persons = 0;  // their persons copied from yours
  std::uint64_t candidate_pairs = 0;  // as count_candidate_pairs finds them in the written files
};

// Writes DIRECTORY/yourDB.STD, .hsh and .SRT (submitter 1) and DIRECTORY/theirDB.* (submitter 2),
// each made afresh (old files of those names are removed first). The surname index of each is
// built as the conversion builds it: every line indexed at its offset, in file order.
// The directory must exist. Library errors go to the installed handler.
DatabasePairResult write_database_pair(const std::string& directory, const DatabasePairOptions& options);

// How many pairs the compare will score for these two .STD files: for every surname code key,
// the number of your persons with it times the number of their persons with it, pairs of
// persons with the same submitter number left out (the compare never offers those).
std::uint64_t count_candidate_pairs(const char* your_path, const char* their_path);

// Writes a rules file (CR LF lines) that weighs the fields the generator varies: a pair that
// only shares the sound of the surname and the father's surname stays below its threshold; a
// person re-entered with a few changes reaches it. False when the file cannot be written.
bool write_default_rules(const char* path);
