// Their persons, held in memory for one compare.
//
// The compare offers each of their persons to every person of yours whose surname codes alike,
// and to those the wide search finds: their .STD file is read once, each whole line into a
// compact record (person_record.h), found again by where its line begins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "match/person_record.h"
#include "match/person_summary.h"

class TheirPersons {
 public:
  // Reads their .STD file from its start up to its end, or to a line the file cuts short. The
  // file's position is left anywhere.
  void load(std::FILE* their_file);

  // The record of the whole line that begins at the offset; null when none was read there.
  const PersonRecord* at(std::int64_t offset) const;

  // The next person their index holds under the selection's wanted code whose submitter is not
  // the excluded one, as the keyed read_summary_line offers it (and it tells where the line
  // begins in selection->taken_offset); null at the end of the walk. An offset the index holds
  // where no line was read (an index that does not fit its file) is read from the file.
  const PersonRecord* next_keyed(std::FILE* their_file, SummarySelection* selection);

  std::size_t size() const { return offsets_.size(); }
  // Their persons in file order: the offset of each line and its record.
  std::int64_t offset(std::size_t i) const { return offsets_[i]; }
  const PersonRecord& record(std::size_t i) const { return *PersonRecord::at(arena_, positions_[i]); }

  // The bytes held for the records (for the benchmarks).
  std::size_t bytes() const { return arena_.capacity() + offsets_.capacity() * sizeof(std::int64_t) +
                                     positions_.capacity() * sizeof(std::uint32_t) + slots_.capacity() * sizeof(std::uint32_t); }

 private:
  const PersonRecord* read_from_file(std::FILE* their_file, std::int64_t offset, SummarySelection* selection,
                                     bool* end);
  void index_offsets();

  std::vector<char> arena_;
  std::vector<std::int64_t> offsets_;     // where each line begins, in file order
  std::vector<std::uint32_t> positions_;  // where its record begins in the arena
  std::vector<std::uint32_t> slots_;      // open addressing by offset: line number + 1, 0 free
  PersonRecordBuffer outside_;            // a line read from the file instead
  ParsedSummaryLine parsed_;
};
