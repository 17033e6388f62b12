// A person as the compare scores it: one summary line held compactly in memory.
//
// A PersonSummary reserves room for every field at its widest (about 1.3 KB), though a line holds
// about 170 bytes. The compare scores each of their persons against many of yours, so their
// persons are held as records instead: the fields' texts one after the other, each ended by NUL,
// found through a table of where each begins. Scoring a pair then copies and parses nothing.
//
// Layout in an arena (the record's bytes, 4-byte aligned):
//   header      code, submitter, the marriage and child counts of the line, the entries held,
//               and what the rule operators ask of the record most, worked out once: the
//               sound codes of the name fields and the days the birth and death dates stand for
//   starts      one 2-byte offset per field held: 16 single fields in line order, then 6 per
//               marriage entry, then 3 per child entry
//   text        the fields' texts, each ended by NUL
// At least one marriage and one child entry are held, empty when the line has none: the rules
// read a person's first entry whatever the counts say.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "match/gedcom_date.h"
#include "match/person_summary.h"

class PersonRecord {
 public:
  static constexpr int kSingleFields = 16;
  static constexpr int kMarriageFields = 6;
  static constexpr int kChildFields = 3;

  // The line's place in the single fields, in line order.
  enum Single : std::uint8_t {
    kSurname, kMarrNumber, kChildNumber, kGivenName, kSubmitterNo, kXref, kSex, kBirthDate,
    kBirthPlace, kDeathDate, kDeathPlace, kDadGvnName, kMomSurname, kMothersMom, kMothersDad, kFathersMom,
  };

  std::int32_t code() const { return code_; }            // the surname's code as a number
  std::int32_t submitter() const { return submitter_; }  // submitterNo as a number
  SummaryCounts counts() const { return {marriages_, children_}; }

  const char* single(int field) const { return text_at(field); }
  // Field f of marriage entry i (spouseSurname ... dadInLaw): empty past the entries held.
  const char* marriage(int i, int f) const {
    return i < marriage_slots_ ? text_at(kSingleFields + i * kMarriageFields + f) : "";
  }
  // Field f of child entry i (chGivenName, chBirthDate, chDeathDate): empty past the entries held.
  const char* child(int i, int f) const {
    return i < child_slots_ ? text_at(kSingleFields + marriage_slots_ * kMarriageFields + i * kChildFields + f) : "";
  }

  // The single fields whose sound codes the record holds, and those whose date spans it holds.
  static constexpr Single kSoundFields[] = {kSurname, kGivenName, kDadGvnName, kMomSurname, kMothersMom, kMothersDad, kFathersMom};
  static constexpr Single kDateFields[] = {kBirthDate, kDeathDate};
  // Where a single field stands among those, or -1.
  static constexpr int sound_slot(int field) { return slot_in(kSoundFields, field); }
  static constexpr int date_slot(int field) { return slot_in(kDateFields, field); }

  // The sound code of the name field in the slot, as s= compares them: the code's key + 1, or 0
  // for a text that does not begin with a letter (it sounds like nothing).
  std::uint32_t sound(int slot) const { return sounds_[slot]; }
  // The days the date field in the slot stands for, as the date operators read it.
  std::optional<DaySpan> span(int slot) const {
    return spans_known_ >> slot & 1 ? std::optional<DaySpan>(spans_[slot]) : std::nullopt;
  }

  // The bytes the record takes in its arena.
  std::size_t size() const;

  // Appends the record of a summary to the arena (its entries up to the counts, at least one
  // each) and returns where it begins. The arena may move: records are found by position.
  static std::size_t append(std::vector<char>* arena, const PersonSummary& summary, SummaryCounts counts,
                            std::int32_t code, std::int32_t submitter);
  static const PersonRecord* at(const std::vector<char>& arena, std::size_t position) {
    return reinterpret_cast<const PersonRecord*>(arena.data() + position);
  }

  // The summary back, for the pairs reported.
  void to_summary(PersonSummary* summary) const;

 private:
  template <std::size_t N>
  static constexpr int slot_in(const Single (&fields)[N], int field) {
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i] == field) return static_cast<int>(i);
    }
    return -1;
  }
  int field_count() const { return kSingleFields + marriage_slots_ * kMarriageFields + child_slots_ * kChildFields; }
  const std::uint16_t* starts() const { return reinterpret_cast<const std::uint16_t*>(this + 1); }
  const char* text() const { return reinterpret_cast<const char*>(starts() + field_count()); }
  const char* text_at(int field) const { return text() + starts()[field]; }

  std::int32_t code_;
  std::int32_t submitter_;
  std::uint8_t marriages_;
  std::uint8_t children_;
  std::uint8_t marriage_slots_;
  std::uint8_t child_slots_;
  std::uint16_t text_size_;
  std::uint8_t spans_known_;  // a bit per date slot
  std::uint32_t sounds_[std::size(kSoundFields)];
  DaySpan spans_[std::size(kDateFields)];
};

// One record kept apart from any arena: your person of the moment, or a line read outside the
// store.
class PersonRecordBuffer {
 public:
  const PersonRecord& hold(const PersonSummary& summary, SummaryCounts counts, std::int32_t code,
                           std::int32_t submitter) {
    bytes_.clear();
    PersonRecord::append(&bytes_, summary, counts, code, submitter);
    return *PersonRecord::at(bytes_, 0);
  }

 private:
  std::vector<char> bytes_;
};
