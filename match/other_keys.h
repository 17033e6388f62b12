// Keys beside the surname code under which a compare finds their persons.
//
// The surname index finds only the persons whose surname codes like yours. It misses a woman
// filed under her husband's surname in one file and under her own in the other, and every person
// without a surname (royals, persons known by a given name only). The wide search finds them too,
// under keys made of what a summary line holds, so that a database needs no other index and
// `reindex` rebuilds all there is:
//   - a woman under her husband's surname: your woman's surname against the surnames of their
//     women's husbands, and your woman's husbands' surnames against their women's surnames, each
//     together with the code of her first given name;
//   - anyone under the code of the first given name and the birth year, your year give or take
//     one (a year written differently, a date a year off).
// The keys are made once per compare from their .STD file and kept in memory.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "match/key_lists.h"
#include "match/person_summary.h"
#include "match/selective_keys.h"
#include "match/their_persons.h"

class OtherKeyIndex {
 public:
  // Files each of their persons under its keys. narrowed: for a compare with selective keys
  // (selective_keys.h), the given name and birth year meet only where the surnames have words
  // with the same initial (or one has no surname); whatever the surnames, the given name meets
  // with the same day of birth, or with birth and death years that agree (each give or take
  // one). A woman found under a married name meets where the selective keys would let her dates
  // meet (SelectiveKeyIndex::dates_may_meet). The work then grows with the files, not with
  // their square. The selective keys must be built over the same persons before candidates are
  // asked for, and stay while they are.
  void build(const TheirPersons& their_persons, const SelectiveKeyIndex* narrowed_by = nullptr);

  // Their persons (their places in TheirPersons) filed under any key of your person, each once,
  // in file order. Those whose surname codes like your person's are among them when a key finds
  // them: the compare passes over those, which the surname search offers already.
  std::vector<std::uint32_t> candidates(const PersonRecord& your) const;

 private:
  // What a narrowed key asks of a person beside its given name and birth year.
  static constexpr std::int32_t kNoDay = INT32_MIN;
  struct LineFacts {
    std::uint32_t initials;  // the initials of the surname's words, a bit for each letter
    std::int32_t birth_day;  // the day of birth when the date names one, else kNoDay
    std::int16_t death_year;  // 0: none
  };
  bool meets_narrowed(std::uint32_t line, const LineFacts& your, int your_year, int their_year) const;

  const SelectiveKeyIndex* narrowed_by_ = nullptr;
  KeyLists keys_;  // their lines by key
  std::vector<LineFacts> lines_;  // narrowed: each line's facts
};

// The birth year of a date text as the keys take it: its first number of three or four digits
// (the day and a dual year's second part are shorter); 0 when there is none.
int key_year(const char* date);
