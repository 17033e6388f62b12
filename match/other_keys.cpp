#include "match/other_keys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "match/latin_fold.h"
#include "match/name_code.h"

namespace {

// A key: its kind in the top byte, a year (or a given name's tag) below it, a name code in the
// low 32 bits.
enum KeyKind : std::uint64_t {
  kWomansSurname = 1,   // a woman's own surname (the one her line is filed under)
  kHusbandsSurname = 2,  // the surname of one of a woman's husbands
  kGivenNameYear = 3,    // the first given name and the birth year
  // Narrowed keys only:
  kGivenNameBirthDay = 4,   // the first given name and the day of birth, when the date names one
  kGivenNameLifeYears = 5,  // the first given name, the birth year and the death year
};

// value: a year, a tag or a day (24 bits); code: a name's code (20 bits), with a surname's
// initial above it in a narrowed given-name key.
std::uint64_t make_key(KeyKind kind, std::uint32_t value, std::uint32_t code) {
  return (static_cast<std::uint64_t>(kind) << 56) | (static_cast<std::uint64_t>(value & 0xFFFFFF) << 32) | code;
}

std::uint32_t day_value(std::int32_t day) { return static_cast<std::uint32_t>(day + (1 << 23)); }

std::uint32_t life_years_value(int born, int died) {
  return static_cast<std::uint32_t>((born & 0xFFF) << 12 | (died & 0xFFF));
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

// The given name's code as the narrowed given-name key holds it: with the surname's initial
// above it (codes need 20 bits).
std::uint32_t given_name_value(std::uint32_t code, int initial) {
  return code | static_cast<std::uint32_t>(initial) << 24;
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

void OtherKeyIndex::build(const TheirPersons& their_persons, bool narrowed) {
  narrowed_ = narrowed;
  const int birth_slot = PersonRecord::date_slot(PersonRecord::kBirthDate);
  offsets_.build([&](const auto& add) {
    for (std::size_t i = 0; i < their_persons.size(); ++i) {
      const auto offset = static_cast<std::uint32_t>(their_persons.offset(i));
      const auto file = [&](std::uint64_t key) { add(key, offset); };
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
      if (year <= 0 || !name_key(first_word(given_name), &code)) continue;
      if (!narrowed) {
        file(make_key(kGivenNameYear, year, code));
        continue;
      }
      int initials[kMostInitials] = {0};
      const int count = surname_initials(person.single(PersonRecord::kSurname), initials);
      for (int n = 0; n < std::max(count, 1); ++n) file(make_key(kGivenNameYear, year, given_name_value(code, initials[n])));
      if (const std::optional<DaySpan> born = person.span(birth_slot); born && born->earliest == born->latest) {
        file(make_key(kGivenNameBirthDay, day_value(born->earliest), code));
      }
      const int died = key_year(person.single(PersonRecord::kDeathDate));
      if (died > 0) file(make_key(kGivenNameLifeYears, life_years_value(year, died), code));
    }
  });
}

std::vector<std::int32_t> OtherKeyIndex::candidates(const PersonRecord& your) const {
  std::vector<std::int32_t> found;
  const auto take = [&](std::uint64_t key) {
    const std::span<const std::uint32_t> offsets = offsets_.find(key);
    found.insert(found.end(), offsets.begin(), offsets.end());
  };
  const char* given_name = your.single(PersonRecord::kGivenName);
  const char* surname = your.single(PersonRecord::kSurname);
  std::uint32_t code = 0;
  if (is_woman(your.single(PersonRecord::kSex))) {
    const int tag = given_name_tag(given_name);
    if (name_key(surname, &code)) take(make_key(kHusbandsSurname, tag, code));
    for (int i = 0; i < your.counts().marriages; ++i) {
      if (name_key(your.marriage(i, 0), &code)) take(make_key(kWomansSurname, tag, code));
    }
  }
  const int year = key_year(your.single(PersonRecord::kBirthDate));
  if (year > 0 && name_key(first_word(given_name), &code)) {
    if (!narrowed_) {
      for (int y = year - 1; y <= year + 1; ++y) take(make_key(kGivenNameYear, y, code));
    } else {
      // Their persons whose surnames have a word with the same initial; anyone without a
      // surname meets everyone.
      int initials[27] = {0};  // 0 first: their persons without a surname
      int count = 1 + surname_initials(surname, initials + 1);
      if (count == 1) {
        for (int letter = 'A'; letter <= 'Z'; ++letter) initials[count++] = letter;
      }
      for (int n = 0; n < count; ++n) {
        for (int y = year - 1; y <= year + 1; ++y) take(make_key(kGivenNameYear, y, given_name_value(code, initials[n])));
      }
      // Whatever the surnames: the same day of birth, or birth and death years that agree.
      const std::optional<DaySpan> born = your.span(PersonRecord::date_slot(PersonRecord::kBirthDate));
      if (born && born->earliest == born->latest) take(make_key(kGivenNameBirthDay, day_value(born->earliest), code));
      const int died = key_year(your.single(PersonRecord::kDeathDate));
      for (int y = year - 1; died > 0 && y <= year + 1; ++y) {
        for (int d = died - 1; d <= died + 1; ++d) take(make_key(kGivenNameLifeYears, life_years_value(y, d), code));
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}
