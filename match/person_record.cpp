/*
 * Packs a PersonSummary into a compact arena record and unpacks it again. Both for_each_field
 * overloads visit the fields in the .STD line's order: the sixteen singles, then each marriage
 * entry held, then each child entry held. So the n-th start that append writes is the n-th text
 * that to_summary reads back. append fills the header first, with sound codes from the shared code
 * cache and the day spans of the dates. It then walks the fields twice: once to note each start
 * and the text length, once to copy the texts.
 */
#include "match/person_record.h"

#include <algorithm>
#include <cstring>

#include "match/name_code.h"
#include "match/name_code_cache.h"
#include "match/rule_evidence.h"

namespace {

// The summary's fields in the record's order, as many entries as the record holds.
template <class Visit>
void for_each_field(const PersonSummary& s, int marriage_slots, int child_slots, Visit visit) {
  // This order matches the Single enum, so single(kGivenName) finds the fourth text.
  for (const char* field : {s.surname, s.marrNumber, s.childNumber, s.givenName, s.submitterNo, s.xref, s.sex,
                            s.birthDate, s.birthPlace, s.deathDate, s.deathPlace, s.dadGvnName, s.momSurname,
                            s.mothersMom, s.mothersDad, s.fathersMom}) {
    visit(field);
  }
  // Entries are visited up to the slots held, not the line's counts, so a record with no marriages
  // still holds one empty entry.
  for (int i = 0; i < marriage_slots; ++i) {
    const MarriageEntry& m = s.marriages[i];
    for (const char* field : {m.spouseSurname, m.spouseGivenName, m.marriageDate, m.marriagePlace, m.momInLaw, m.dadInLaw}) {
      visit(field);
    }
  }
  for (int i = 0; i < child_slots; ++i) {
    const ChildEntry& c = s.children[i];
    for (const char* field : {c.chGivenName, c.chBirthDate, c.chDeathDate}) visit(field);
  }
}

template <class Visit>
void for_each_field(PersonSummary* s, int marriage_slots, int child_slots, Visit visit) {
  for (char* field : {s->surname, s->marrNumber, s->childNumber, s->givenName, s->submitterNo, s->xref, s->sex,
                      s->birthDate, s->birthPlace, s->deathDate, s->deathPlace, s->dadGvnName, s->momSurname,
                      s->mothersMom, s->mothersDad, s->fathersMom}) {
    visit(field);
  }
  for (int i = 0; i < marriage_slots; ++i) {
    MarriageEntry& m = s->marriages[i];
    for (char* field : {m.spouseSurname, m.spouseGivenName, m.marriageDate, m.marriagePlace, m.momInLaw, m.dadInLaw}) {
      visit(field);
    }
  }
  for (int i = 0; i < child_slots; ++i) {
    ChildEntry& c = s->children[i];
    for (char* field : {c.chGivenName, c.chBirthDate, c.chDeathDate}) visit(field);
  }
}

}  // namespace

std::size_t PersonRecord::size() const {
  const std::size_t bytes = sizeof(PersonRecord) + field_count() * sizeof(std::uint16_t) + text_size_;
  // Rounds up to the record's alignment so that a record appended after this one starts aligned:
  // with an alignment of 4, 150 bytes become 152.
  return (bytes + alignof(PersonRecord) - 1) / alignof(PersonRecord) * alignof(PersonRecord);
}

std::size_t PersonRecord::append(std::vector<char>* arena, const PersonSummary& summary, SummaryCounts counts,
                                 std::int32_t code, std::int32_t submitter) {
  // A count outside the summary's arrays is pulled back into range: 5 marriages become 3, and -1
  // children become 0.
  const int marriages = std::clamp(counts.marriages, 0, kMaxMarriages);
  const int children = std::clamp(counts.children, 0, kMaxChildren);
  PersonRecord header;
  header.code_ = code;
  header.submitter_ = submitter;
  header.marriages_ = static_cast<std::uint8_t>(marriages);
  header.children_ = static_cast<std::uint8_t>(children);
  // At least one slot each, so the rules can read a first entry; marriages_ and children_ still
  // keep the clamped counts of the line.
  header.marriage_slots_ = static_cast<std::uint8_t>(std::max(marriages, 1));
  header.child_slots_ = static_cast<std::uint8_t>(std::max(children, 1));

  const char* const singles[kSingleFields] = {
      summary.surname,   summary.marrNumber, summary.childNumber, summary.givenName,  summary.submitterNo,
      summary.xref,      summary.sex,        summary.birthDate,   summary.birthPlace, summary.deathDate,
      summary.deathPlace, summary.dadGvnName, summary.momSurname, summary.mothersMom, summary.mothersDad,
      summary.fathersMom};
  SurnameCodeCache& codes = shared_code_cache();
  for (std::size_t slot = 0; slot < std::size(kSoundFields); ++slot) {
    const SurnameCode& sound = codes.code_of(singles[kSoundFields[slot]]);
    // 0 marks a name that does not begin with a letter; a coded name is stored as its key plus
    // one.
    header.sounds_[slot] = sound.begins_with_letter() ? surname_code_key(sound) + 1 : 0;
  }
  header.spans_known_ = 0;
  for (std::size_t slot = 0; slot < std::size(kDateFields); ++slot) {
    const std::optional<DaySpan> span = date_evidence_span(singles[kDateFields[slot]]);
    header.spans_[slot] = span.value_or(DaySpan{0, 0});
    // The bit for the slot records that the date was understood: a birth date alone gives 1, birth
    // and death dates give 3.
    if (span) header.spans_known_ = static_cast<std::uint8_t>(header.spans_known_ | 1u << slot);
  }

  std::uint16_t starts[kSingleFields + kMaxMarriages * kMarriageFields + kMaxChildren * kChildFields];
  int field = 0;
  std::size_t text_size = 0;
  // First pass: each field starts after the text bytes before it, each NUL counted; a surname
  // MILLER starts at 0 and puts the next field at 7.
  for_each_field(summary, header.marriage_slots_, header.child_slots_, [&](const char* text) {
    starts[field++] = static_cast<std::uint16_t>(text_size);
    text_size += std::strlen(text) + 1;
  });
  header.text_size_ = static_cast<std::uint16_t>(text_size);

  // resize may reallocate the arena, so the record is returned as a position, not a pointer.
  const std::size_t position = arena->size();
  arena->resize(position + header.size());
  char* out = arena->data() + position;
  std::memcpy(out, &header, sizeof header);
  out += sizeof header;
  std::memcpy(out, starts, field * sizeof(std::uint16_t));
  out += field * sizeof(std::uint16_t);
  // Second pass, in the same order as the first, so each text lands at the start recorded for it.
  for_each_field(summary, header.marriage_slots_, header.child_slots_, [&](const char* text) {
    const std::size_t length = std::strlen(text) + 1;
    std::memcpy(out, text, length);
    out += length;
  });
  return position;
}

void PersonRecord::to_summary(PersonSummary* summary) const {
  // Fields the record does not hold, such as entries past its slots, stay empty.
  clear_summary(summary);
  int field = 0;
  // Every text came from a field of its width, so it fits its array again.
  for_each_field(summary, marriage_slots_, child_slots_, [&](char* text) { std::strcpy(text, text_at(field++)); });
}
