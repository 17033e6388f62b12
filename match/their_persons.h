// Their persons, held in memory for one compare.
//
// The compare offers each of their persons to every person of yours whose surname codes alike,
// and to those the wide search finds: their .STD file is read once, each whole line into a
// compact record (person_record.h), found again by where its line begins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "match/person_record.h"
#include "match/person_summary.h"

class TheirPersons {
 public:
  // Reads their .STD file from its start up to its end, or to a line the file cuts short. The
  // file's position is left anywhere.
  void load(std::FILE* their_file) { load_part(their_file, 0, INT64_MAX); }

  // Reads a part of their .STD file instead: the lines that begin at `begin` or after it, up to
  // the first that begins `bytes` or more behind it. Returns where the next part begins, or -1
  // when the file ends (or a line the file cuts short ends it) within this part.
  std::int64_t load_part(std::FILE* their_file, std::int64_t begin, std::int64_t bytes);

  // The record of the whole line that begins at the offset; null when none was read there.
  const PersonRecord* at(std::int64_t offset) const;

  // A line their index holds under a surname code, as a walk through the index finds it.
  struct WalkStep {
    const PersonRecord* record;  // null for a line that is not whole
    std::int32_t offset;         // where the line begins
    std::int32_t code;
    std::int32_t submitter;
    ParsedSummaryLine::Stage stage;
  };
  using Walk = std::vector<WalkStep>;

  // Every line their index holds under the code, newest first: made from the index at the first
  // call for the code (one thread at a time), then kept for the compare, where it is. An offset
  // the index holds where no line was loaded (an index that does not fit its file) is read from
  // the file.
  const Walk& walk(std::FILE* their_file, std::int32_t code);

  // From *at on, the next step of the walk that a keyed read wanting the code, and not the
  // excluded submitter, offers (as read_summary_line does); null where the walk ends for it.
  static const WalkStep* next_offered(const Walk& walk, std::size_t* at, std::int32_t wanted_code,
                                      std::int32_t excluded_submitter);

  std::size_t size() const { return offsets_.size(); }
  // Their persons in file order: the offset of each line and its record.
  std::int64_t offset(std::size_t i) const { return offsets_[i]; }
  const PersonRecord& record(std::size_t i) const {
    return *reinterpret_cast<const PersonRecord*>(chunks_[positions_[i] >> kChunkBits].get() + (positions_[i] & kChunkMask));
  }
  // A record's code and submitter, kept beside the records: candidates are passed over by them
  // without reading the record itself.
  std::int32_t code(std::size_t i) const { return codes_[i]; }
  std::int32_t submitter(std::size_t i) const { return submitters_[i]; }
  // Asks the processor to fetch the start of a record that is about to be scored.
  void prefetch(std::size_t i) const {
    const char* start = reinterpret_cast<const char*>(&record(i));
    __builtin_prefetch(start);
    __builtin_prefetch(start + 64);
  }

  // The bytes held for the records (for the benchmarks).
  std::size_t bytes() const {
    return chunks_.size() * kChunkBytes + offsets_.capacity() * sizeof(std::int64_t) +
           positions_.capacity() * sizeof(std::uint32_t) +
           (codes_.capacity() + submitters_.capacity()) * sizeof(std::int32_t);
  }

 private:
  WalkStep read_from_file(std::FILE* their_file, std::int32_t offset);

  // The records, in chunks of a mebibyte: the room grows by a chunk, never by doubling. A record
  // lies in one chunk; its position is the chunk's number above kChunkBits and the place in it.
  static constexpr int kChunkBits = 20;
  static constexpr std::size_t kChunkBytes = std::size_t{1} << kChunkBits;
  static constexpr std::uint32_t kChunkMask = kChunkBytes - 1;
  std::uint32_t hold(const std::vector<char>& record);
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunk_used_ = kChunkBytes;  // of the last chunk
  std::vector<char> scratch_;             // a record as it is made
  std::vector<std::int64_t> offsets_;     // where each line begins, in file order
  std::vector<std::uint32_t> positions_;  // where its record begins in the arena
  std::vector<std::int32_t> codes_;       // each line's code and submitter, in file order
  std::vector<std::int32_t> submitters_;
  std::unordered_map<std::int32_t, Walk> walks_;  // by code; a walk never moves once made
  std::deque<std::vector<char>> outside_;         // the records of whole lines read from the file
  ParsedSummaryLine parsed_;
};
