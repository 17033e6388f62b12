#include "match/their_persons.h"

#include <cstring>

#include "app/message_sink.h"
#include "match/person_index.h"

namespace {

std::uint64_t slot_hash(std::int64_t offset) {
  return static_cast<std::uint64_t>(offset) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

void TheirPersons::load(std::FILE* their_file) {
  walks_.clear();
  outside_.clear();
  chunks_.clear();
  chunk_used_ = kChunkBytes;
  offsets_.clear();
  positions_.clear();
  if (std::fseek(their_file, 0, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  while (at_next_summary_line(their_file)) {
    const long at = std::ftell(their_file);
    parse_summary_line(their_file, &parsed_);
    if (parsed_.stage != ParsedSummaryLine::kWhole) break;
    offsets_.push_back(at);
    scratch_.clear();
    PersonRecord::append(&scratch_, parsed_.summary, parsed_.counts, parsed_.code, parsed_.submitter);
    positions_.push_back(hold(scratch_));
  }
  index_offsets();
}

std::uint32_t TheirPersons::hold(const std::vector<char>& record) {
  if (chunk_used_ + record.size() > kChunkBytes) {
    chunks_.push_back(std::make_unique<char[]>(kChunkBytes));
    chunk_used_ = 0;
  }
  std::memcpy(chunks_.back().get() + chunk_used_, record.data(), record.size());
  const auto position = static_cast<std::uint32_t>((chunks_.size() - 1) << kChunkBits | chunk_used_);
  chunk_used_ += record.size();
  return position;
}

void TheirPersons::index_offsets() {
  std::size_t capacity = 16;
  while (capacity < offsets_.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t line = 0; line < offsets_.size(); ++line) {
    std::size_t slot = slot_hash(offsets_[line]) >> 20 & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(line + 1);
  }
}

const PersonRecord* TheirPersons::at(std::int64_t offset) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = slot_hash(offset) >> 20 & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::uint32_t line = slots_[slot] - 1;
    if (offsets_[line] == offset) return &record(line);
  }
  return nullptr;
}

// A line the index points to where no line was loaded, read from the file.
TheirPersons::WalkStep TheirPersons::read_from_file(std::FILE* their_file, std::int32_t offset) {
  if (std::fseek(their_file, offset, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  parse_summary_line(their_file, &parsed_);
  WalkStep step{nullptr, offset, parsed_.code, parsed_.submitter, parsed_.stage};
  if (parsed_.stage == ParsedSummaryLine::kWhole) {
    std::vector<char>& arena = outside_.emplace_back();
    PersonRecord::append(&arena, parsed_.summary, parsed_.counts, parsed_.code, parsed_.submitter);
    step.record = PersonRecord::at(arena, 0);
  }
  return step;
}

const TheirPersons::Walk& TheirPersons::walk(std::FILE* their_file, std::int32_t code) {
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
