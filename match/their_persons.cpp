#include "match/their_persons.h"

#include "app/message_sink.h"
#include "match/person_index.h"

namespace {

std::uint64_t slot_hash(std::int64_t offset) {
  return static_cast<std::uint64_t>(offset) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

void TheirPersons::load(std::FILE* their_file) {
  arena_.clear();
  offsets_.clear();
  positions_.clear();
  if (std::fseek(their_file, 0, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  while (at_next_summary_line(their_file)) {
    const long at = std::ftell(their_file);
    parse_summary_line(their_file, &parsed_);
    if (parsed_.stage != ParsedSummaryLine::kWhole) break;
    offsets_.push_back(at);
    positions_.push_back(static_cast<std::uint32_t>(
        PersonRecord::append(&arena_, parsed_.summary, parsed_.counts, parsed_.code, parsed_.submitter)));
  }
  index_offsets();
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
    if (offsets_[line] == offset) return PersonRecord::at(arena_, positions_[line]);
  }
  return nullptr;
}

// A line read where the index points but no line was read when loading: judged as the keyed
// read judges it. Null with *end when the walk ends there, null alone when it is passed over.
const PersonRecord* TheirPersons::read_from_file(std::FILE* their_file, std::int64_t offset,
                                                 SummarySelection* selection, bool* end) {
  if (std::fseek(their_file, static_cast<long>(offset), SEEK_SET) != 0) post_message("Seek Error", mcFatal);
  parse_summary_line(their_file, &parsed_);
  *end = true;
  if (parsed_.stage == ParsedSummaryLine::kNothing) return nullptr;
  *end = false;
  if (parsed_.code != selection->wanted_code) return nullptr;
  *end = parsed_.stage == ParsedSummaryLine::kSurname;
  if (*end) return nullptr;
  if (parsed_.submitter == selection->excluded_submitter) return nullptr;
  *end = parsed_.stage != ParsedSummaryLine::kWhole;
  if (*end) return nullptr;
  return &outside_.hold(parsed_.summary, parsed_.counts, parsed_.code, parsed_.submitter);
}

const PersonRecord* TheirPersons::next_keyed(std::FILE* their_file, SummarySelection* selection) {
  for (;;) {
    const std::int32_t offset = their_db_next_offset(selection->wanted_code);
    if (offset == -1) return nullptr;
    const PersonRecord* record = at(offset);
    if (record != nullptr) {
      if (record->code() != selection->wanted_code || record->submitter() == selection->excluded_submitter) continue;
    } else {
      bool end = false;
      record = read_from_file(their_file, offset, selection, &end);
      if (end) {
        // The walk through their index stops here too, so that the next wanted code starts afresh.
        their_db_end_walk();
        return nullptr;
      }
      if (record == nullptr) continue;
    }
    selection->taken_offset = offset;
    return record;
  }
}
