#include "match/other_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "match/latin_fold.h"
#include "match/name_code.h"
#include "match/selective_keys.h"

namespace {

// A key: its kind in the top byte, a year (or a given name's tag) below it, a name code in the
// low 32 bits.
enum KeyKind : std::uint64_t {
  kWomansSurname = 1,   // a woman's own surname (the one her line is filed under)
  kHusbandsSurname = 2,  // the surname of one of a woman's husbands
  kGivenNameYear = 3,    // the first given name and the birth year
};

// value: a year or a given name's tag; code: a name's code.
std::uint64_t make_key(KeyKind kind, std::uint32_t value, std::uint32_t code) {
  return (static_cast<std::uint64_t>(kind) << 56) | (static_cast<std::uint64_t>(value & 0xFFFFFF) << 32) | code;
}



// The code of a name as a key, or false for a name that does not begin with a letter: those all
// share one code, which would make every such person a candidate of every other.
bool name_key(std::string_view name, std::uint32_t* key) {
  const SurnameCode code = surname_code(name);
  if (!code.begins_with_letter()) return false;
  *key = surname_code_key(code);
  return true;
}

std::string_view first_word(const char* text) {
  while (*text == ' ') ++text;
  return {text, std::strcspn(text, " ")};
}

// The letter a word begins with, in upper case and without its accent; 0 for none.
int initial_letter(const char* word) {
  const auto lead = static_cast<unsigned char>(word[0]);
  if (lead >= 'a' && lead <= 'z') return lead - 'a' + 'A';
  if (lead >= 'A' && lead <= 'Z') return lead;
  if (lead >= 0x80) {
    const char* base = latin_base_letters(lead, static_cast<unsigned char>(word[1]));
    if (base != nullptr) return static_cast<unsigned char>(base[0]);
  }
  return 0;
}

// The initials of a surname's words: one file writes "O'Neill", "van Berg" or "Smith-Jones"
// where another writes "Neill", "Berg" or "Jones". None for a surname without a letter.
constexpr int kMostInitials = 6;
int surname_initials(const char* surname, int* initials) {
  int count = 0;
  bool word_start = true;
  for (const char* at = surname; *at != '\0' && count < kMostInitials; ++at) {
    if (*at == ' ' || *at == '\'' || *at == '-') {
      word_start = true;
      continue;
    }
    if (!word_start) continue;
    word_start = false;
    const int initial = initial_letter(at);
    if (initial != 0 && std::find(initials, initials + count, initial) == initials + count) initials[count++] = initial;
  }
  return count;
}

// The initials of a surname's words as a set of letters (bit 0 for A): two surnames begin
// alike when their sets meet; 0 for a surname without a letter.
std::uint32_t initial_set(const char* surname) {
  int initials[kMostInitials] = {0};
  const int count = surname_initials(surname, initials);
  std::uint32_t set = 0;
  for (int n = 0; n < count; ++n) {
    if (initials[n] >= 'A' && initials[n] <= 'Z') set |= 1u << (initials[n] - 'A');
  }
  return set;
}

bool is_woman(const char* sex) { return sex[0] == 'F' || sex[0] == 'f'; }

// The surname keys carry the first given name too: every woman married into a family would
// otherwise be a candidate of every woman born into it, a third more pairs to score for very few
// more found. 16 bits of the given name's code; 0 for a woman without one.
int given_name_tag(const char* given_name) {
  std::uint32_t code = 0;
  return name_key(first_word(given_name), &code) ? static_cast<int>(code % 65521 + 1) : 0;
}

}  // namespace

int key_year(const char* date) {
  for (const char* at = date; *at != '\0';) {
    if (!std::isdigit(static_cast<unsigned char>(*at))) {
      ++at;
      continue;
    }
    const char* end = at;
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*end))) value = value * 10 + (*end++ - '0');
    if (end - at == 3 || end - at == 4) return value;
    at = end;
  }
  return 0;
}

void OtherKeyIndex::build(const TheirPersons& their_persons, const SelectiveKeyIndex* narrowed_by) {
  narrowed_by_ = narrowed_by;
  const bool narrowed = narrowed_by != nullptr;
  lines_.clear();
  if (narrowed) {
    lines_.resize(their_persons.size());
    const int birth_slot = PersonRecord::date_slot(PersonRecord::kBirthDate);
    for (std::size_t i = 0; i < their_persons.size(); ++i) {
      const PersonRecord& person = their_persons.record(i);
      const std::optional<DaySpan> born = person.span(birth_slot);
      lines_[i] = {initial_set(person.single(PersonRecord::kSurname)),
                   born && born->earliest == born->latest ? born->earliest : kNoDay,
                   static_cast<std::int16_t>(key_year(person.single(PersonRecord::kDeathDate)))};
    }
  }
  keys_.build([&](const auto& add) {
    for (std::size_t i = 0; i < their_persons.size(); ++i) {
      const auto line = static_cast<std::uint32_t>(i);
      const auto file = [&](std::uint64_t key) { add(key, line); };
      const PersonRecord& person = their_persons.record(i);
      const char* given_name = person.single(PersonRecord::kGivenName);
      std::uint32_t code = 0;
      if (is_woman(person.single(PersonRecord::kSex))) {
        const int tag = given_name_tag(given_name);
        if (name_key(person.single(PersonRecord::kSurname), &code)) file(make_key(kWomansSurname, tag, code));
        for (int m = 0; m < person.counts().marriages; ++m) {
          if (name_key(person.marriage(m, 0), &code)) file(make_key(kHusbandsSurname, tag, code));
        }
      }
      const int year = key_year(person.single(PersonRecord::kBirthDate));
      if (year > 0 && name_key(first_word(given_name), &code)) file(make_key(kGivenNameYear, year, code));
    }
  });
}

bool OtherKeyIndex::meets_narrowed(std::uint32_t line, const LineFacts& your, int your_year, int their_year) const {
  const LineFacts& their = lines_[line];
  // Surnames with words that begin alike, or one without a surname.
  if (your.initials == 0 || their.initials == 0 || (your.initials & their.initials) != 0) return true;
  // Whatever the surnames: the same day of birth, or birth and death years that agree.
  if (your.birth_day != kNoDay && your.birth_day == their.birth_day) return true;
  return your.death_year > 0 && their.death_year > 0 && std::abs(your.death_year - their.death_year) <= 1 &&
         std::abs(your_year - their_year) <= 1;
}

std::vector<std::uint32_t> OtherKeyIndex::candidates(const PersonRecord& your) const {
  // The keys lie anywhere in the table: all are fetched before the first is read.
  std::uint64_t married_keys[1 + kMaxMarriages];
  int married = 0;
  const char* given_name = your.single(PersonRecord::kGivenName);
  std::uint32_t code = 0;
  if (is_woman(your.single(PersonRecord::kSex))) {
    const int tag = given_name_tag(given_name);
    if (name_key(your.single(PersonRecord::kSurname), &code)) married_keys[married++] = make_key(kHusbandsSurname, tag, code);
    for (int i = 0; i < your.counts().marriages; ++i) {
      if (name_key(your.marriage(i, 0), &code)) married_keys[married++] = make_key(kWomansSurname, tag, code);
    }
  }
  const int year = key_year(your.single(PersonRecord::kBirthDate));
  const bool by_year = year > 0 && name_key(first_word(given_name), &code);
  const std::uint32_t year_code = code;
  for (int k = 0; k < married; ++k) keys_.prefetch(married_keys[k]);
  for (int y = year - 1; by_year && y <= year + 1; ++y) keys_.prefetch(make_key(kGivenNameYear, y, year_code));

  std::vector<std::uint32_t> found;
  const SelectiveKeyIndex::KeyedDates your_dates =
      narrowed_by_ != nullptr && married > 0 ? SelectiveKeyIndex::keyed_dates(your) : SelectiveKeyIndex::KeyedDates{};
  for (int k = 0; k < married; ++k) {
    for (const std::uint32_t line : keys_.find(married_keys[k])) {
      if (narrowed_by_ == nullptr || narrowed_by_->dates_may_meet(your_dates, line)) found.push_back(line);
    }
  }
  if (by_year) {
    LineFacts facts{};
    if (narrowed_by_ != nullptr) {
      const std::optional<DaySpan> born = your.span(PersonRecord::date_slot(PersonRecord::kBirthDate));
      facts = {initial_set(your.single(PersonRecord::kSurname)),
               born && born->earliest == born->latest ? born->earliest : kNoDay,
               static_cast<std::int16_t>(key_year(your.single(PersonRecord::kDeathDate)))};
    }
    for (int y = year - 1; y <= year + 1; ++y) {
      for (const std::uint32_t line : keys_.find(make_key(kGivenNameYear, y, year_code))) {
        if (narrowed_by_ == nullptr || meets_narrowed(line, facts, year, y)) found.push_back(line);
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}
