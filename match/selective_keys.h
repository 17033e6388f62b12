// Candidates by selective keys: the persons of theirs worth scoring against one of yours, found
// without scoring every person of the same surname code.
//
// Every person of yours meets every person of theirs whose surname codes alike in the exhaustive
// search. Common surnames make groups of thousands, and the work grows with the square of the
// files. The same person in two files nearly always has a given name alike in both (the same
// initial of one of the names, or variants of one name in data/given-names), and birth dates
// that can lie within two years of each other (what d! forgives), or death dates that can. So
// with a selectivesearch line in the rules each of their persons is filed under its surname code
// with every year its birth date allows and every year its death date allows (when a date allows
// a dozen years at most: a "BEF 1850" says too little), and found by your persons of the same code
// whose years lie within two of one of them and whose given names are alike. Where your person or
// theirs has no birth year to weigh, a given name alike is enough, unless a vague birth conflicts
// or the deaths lie more than ten years apart. A person without a known given name meets every
// name. Pairs whose surnames code differently come from the wide search's keys.
#pragma once

#include <cstdint>
#include <vector>

#include "match/gedcom_date.h"
#include "match/key_lists.h"
#include "match/person_summary.h"
#include "match/their_persons.h"

class SelectiveKeyIndex {
 public:
  static constexpr int kYearWindow = 2;

  // What the keys weigh of a person's dates, worked out once: the days the birth and death dates
  // stand for, and the years they allow when those are few enough to key a person by.
  struct KeyedDates {
    static constexpr std::int32_t kNoDay = INT32_MIN;
    static constexpr std::int16_t kNoYear = INT16_MIN;
    DaySpan birth{kNoDay, kNoDay};
    DaySpan death{kNoDay, kNoDay};
    std::int16_t born_first = kNoYear, born_last = kNoYear;
    std::int16_t died_first = kNoYear, died_last = kNoYear;
  };
  static KeyedDates keyed_dates(const PersonRecord& person);

  // Files each of their persons under its keys.
  void build(const TheirPersons& their_persons);

  // Their persons (their places in TheirPersons) filed under any key of your person (with its
  // surname code), each once, newest line first (as the index walks offer them).
  std::vector<std::uint32_t> candidates(const PersonRecord& your, std::int32_t code) const;

  // Whether the keys would let your person meet their person on the line by their dates, whatever
  // their names: births (or deaths) that can lie within kYearWindow years, or dates that give no
  // year to weigh, unless a vague birth conflicts or the deaths lie more than ten years apart.
  bool dates_may_meet(const KeyedDates& your, std::uint32_t line) const;

 private:
  void take(std::uint64_t key, std::vector<std::uint32_t>* found) const;
  // Whether a line's given names meet yours (their values sorted, as yours are).
  bool names_meet(std::uint32_t line, const std::vector<std::uint16_t>& yours) const;

  KeyLists lines_;
  std::vector<KeyedDates> dates_;           // by line
  std::vector<std::uint32_t> name_starts_;  // by line: where its given names' values begin
  std::vector<std::uint16_t> name_values_;
};
