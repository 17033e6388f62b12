/*
 * Loads their summary lines, one part of the file at a time, into compact records packed into
 * mebibyte chunks, with parallel vectors of each line's offset, chunk position, code and submitter
 * in file order. at() finds a loaded record by the offset its line begins at. walk() lists, once
 * per surname code, the lines their_db_next_offset yields, using a loaded record where one begins
 * at the offset and otherwise parsing the line from the file into outside_. next_offered then
 * steps through such a walk as a keyed read would.
 */
#include "match/their_persons.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/message_sink.h"
#include "match/person_index.h"

std::int64_t TheirPersons::load_part(std::FILE* their_file, std::int64_t begin, std::int64_t bytes) {
  walks_.clear();
  outside_.clear();
  chunks_.clear();
  // Marks the not-yet-made last chunk as full, so the first hold() makes a chunk instead of
  // writing through back() of an empty vector.
  chunk_used_ = kChunkBytes;
  offsets_.clear();
  positions_.clear();
  codes_.clear();
  submitters_.clear();
  if (std::fseek(their_file, static_cast<long>(begin), SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  // Saturates instead of overflowing: load() passes begin 0 and INT64_MAX bytes, which gives an
  // end of INT64_MAX.
  const std::int64_t end = bytes > INT64_MAX - begin ? INT64_MAX : begin + bytes;
  while (at_next_summary_line(their_file)) {
    const long at = std::ftell(their_file);
    // The position is taken before the line is parsed, so a line beginning at or past the end is
    // left unread and its offset is returned for the next part to begin there.
    if (at >= end) return at;
    parse_summary_line(their_file, &parsed_);
    // A line cut short ends the load, and -1 is returned just as at the end of the file.
    if (parsed_.stage != ParsedSummaryLine::kWhole) break;
    offsets_.push_back(at);
    scratch_.clear();
    PersonRecord::append(&scratch_, parsed_.summary, parsed_.counts, parsed_.code, parsed_.submitter);
    positions_.push_back(hold(scratch_));
    codes_.push_back(parsed_.code);
    submitters_.push_back(parsed_.submitter);
  }
  return -1;
}

std::uint32_t TheirPersons::hold(const std::vector<char>& record) {
  // A record that does not fit in the rest of the chunk starts a new one, so no record straddles
  // two chunks: with 1048500 bytes used, a 100-byte record gives 1048600 > 1048576.
  if (chunk_used_ + record.size() > kChunkBytes) {
    chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    chunk_used_ = 0;
  }
  std::memcpy(chunks_.back().get() + chunk_used_, record.data(), record.size());
  // Chunk index 2 with 512 bytes used gives 2·1048576 + 512 = 2097664; record() splits it again
  // with the shift and kChunkMask.
  const auto position = static_cast<std::uint32_t>((chunks_.size() - 1) << kChunkBits | chunk_used_);
  chunk_used_ += record.size();
  return position;
}

const PersonRecord* TheirPersons::at(std::int64_t offset) const {
  // The lines were read in file order: their offsets ascend.
  const auto found = std::lower_bound(offsets_.begin(), offsets_.end(), offset);
  // Null for an offset that falls between lines or past the last loaded one, such as a line
  // outside this part.
  if (found == offsets_.end() || *found != offset) return nullptr;
  return &record(static_cast<std::size_t>(found - offsets_.begin()));
}

// A line the index points to where no line was loaded, read from the file.
TheirPersons::WalkStep TheirPersons::read_from_file(std::FILE* their_file, std::int32_t offset) {
  if (std::fseek(their_file, offset, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  parse_summary_line(their_file, &parsed_);
  WalkStep step{nullptr, offset, parsed_.code, parsed_.submitter, parsed_.stage};
  if (parsed_.stage == ParsedSummaryLine::kWhole) {
    // A deque keeps its elements in place as it grows, so records pointed to by earlier steps stay
    // valid.
    std::vector<char>& arena = outside_.emplace_back();
    PersonRecord::append(&arena, parsed_.summary, parsed_.counts, parsed_.code, parsed_.submitter);
    step.record = PersonRecord::at(arena, 0);
  }
  return step;
}

const TheirPersons::Walk& TheirPersons::walk(std::FILE* their_file, std::int32_t code) {
  // Elements of an unordered_map keep their addresses through rehashing, so a returned walk stays
  // valid as walks for other codes are added.
  const auto found = walks_.find(code);
  if (found != walks_.end()) return found->second;
  Walk& walk = walks_[code];
  for (std::int32_t offset; (offset = their_db_next_offset(code)) != -1;) {
    const PersonRecord* record = at(offset);
    walk.push_back(record != nullptr ? WalkStep{record, offset, record->code(), record->submitter(), ParsedSummaryLine::kWhole}
                                     : read_from_file(their_file, offset));
  }
  return walk;
}

const TheirPersons::WalkStep* TheirPersons::next_offered(const Walk& walk, std::size_t* at, std::int32_t wanted_code,
                                                         std::int32_t excluded_submitter) {
  // The keyed read's judgement: a line cut short by the end of the file ends the walk, unless
  // it is passed over before the cut shows.
  for (; *at < walk.size(); ++*at) {
    const WalkStep& step = walk[*at];
    // The order of the checks is the keyed read's: an empty step ends the walk outright; a step of
    // another code is skipped even if cut short; a surname-only step of the wanted code ends it;
    // the excluded submitter is skipped even if cut; any other cut step ends it.
    if (step.stage == ParsedSummaryLine::kNothing) break;
    if (step.code != wanted_code) continue;
    if (step.stage == ParsedSummaryLine::kSurname) break;
    if (step.submitter == excluded_submitter) continue;
    if (step.stage != ParsedSummaryLine::kWhole) break;
    return &walk[(*at)++];
  }
  *at = walk.size();
  return nullptr;
}
