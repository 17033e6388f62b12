#include "match/other_keys.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "match/name_code.h"

namespace {

// A key: its kind in the top byte, a year (or a given name's tag) below it, a name code in the
// low 32 bits.
enum KeyKind : std::uint64_t {
  kWomansSurname = 1,   // a woman's own surname (the one her line is filed under)
  kHusbandsSurname = 2,  // the surname of one of a woman's husbands
  kGivenNameYear = 3,    // the first given name and the birth year
};

std::uint64_t make_key(KeyKind kind, int year, std::uint32_t code) {
  return (static_cast<std::uint64_t>(kind) << 56) | (static_cast<std::uint64_t>(year & 0xFFFF) << 32) | code;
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

void OtherKeyIndex::file(std::uint64_t key, std::int32_t offset) {
  std::vector<std::int32_t>& offsets = offsets_[key];
  if (offsets.empty() || offsets.back() != offset) offsets.push_back(offset);
}

void OtherKeyIndex::build(const TheirPersons& their_persons) {
  offsets_.clear();
  for (std::size_t i = 0; i < their_persons.size(); ++i) {
    const auto offset = static_cast<std::int32_t>(their_persons.offset(i));
    const PersonRecord& person = their_persons.record(i);
    const char* given_name = person.single(PersonRecord::kGivenName);
    std::uint32_t code = 0;
    if (is_woman(person.single(PersonRecord::kSex))) {
      const int tag = given_name_tag(given_name);
      if (name_key(person.single(PersonRecord::kSurname), &code)) file(make_key(kWomansSurname, tag, code), offset);
      for (int m = 0; m < person.counts().marriages; ++m) {
        if (name_key(person.marriage(m, 0), &code)) file(make_key(kHusbandsSurname, tag, code), offset);
      }
    }
    const int year = key_year(person.single(PersonRecord::kBirthDate));
    if (year > 0 && name_key(first_word(given_name), &code)) file(make_key(kGivenNameYear, year, code), offset);
  }
}

std::vector<std::int32_t> OtherKeyIndex::candidates(const PersonSummary& your, const SummaryCounts& counts) const {
  std::vector<std::int32_t> found;
  const auto take = [&](std::uint64_t key) {
    const auto hit = offsets_.find(key);
    if (hit != offsets_.end()) found.insert(found.end(), hit->second.begin(), hit->second.end());
  };
  std::uint32_t code = 0;
  if (is_woman(your.sex)) {
    const int tag = given_name_tag(your.givenName);
    if (name_key(your.surname, &code)) take(make_key(kHusbandsSurname, tag, code));
    for (int i = 0; i < counts.marriages; ++i) {
      if (name_key(your.marriages[i].spouseSurname, &code)) take(make_key(kWomansSurname, tag, code));
    }
  }
  const int year = key_year(your.birthDate);
  if (year > 0 && name_key(first_word(your.givenName), &code)) {
    for (int y = year - 1; y <= year + 1; ++y) take(make_key(kGivenNameYear, y, code));
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}
