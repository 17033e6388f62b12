#include "match/selective_keys.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "match/given_name_table.h"
#include "match/name_fold.h"
#include "match/rule_evidence.h"

namespace {

// A key: its kind in the top byte, a year, letter or variant group below it, the surname code in
// the low 32 bits.
enum KeyKind : std::uint64_t {
  kBirthYear = 1,          // a year the birth date allows
  kDeathYear = 2,          // a year the death date allows
  kNameByDates = 3,        // a given name's initial or variant group, and which dates the person has
};

std::uint64_t make_key(KeyKind kind, std::uint32_t value, std::int32_t code) {
  return (static_cast<std::uint64_t>(kind) << 56) | (static_cast<std::uint64_t>(value & 0xFFFFFF) << 32) |
         static_cast<std::uint32_t>(code);
}

// Which of the two dates a person has years for.
enum DatesHeld : std::uint32_t { kNeither = 0, kBirthOnly = 1, kDeathOnly = 2, kBoth = 3, kNoSuchDates = 4 };

DatesHeld dates_held(bool born, bool died) { return static_cast<DatesHeld>((born ? 1 : 0) | (died ? 2 : 0)); }

// For a person of yours with the dates given by the index, the persons of theirs it meets by
// given name alone: those without a birth year to weigh against its own, or all when it has
// none. Of those, a vague birth that conflicts with the other (what d! says) rules a person out,
// and so do deaths more than kDeathYearsApart years apart; deaths a few years apart do not: real
// files give one person deaths years apart (a "1693/94" against "20 OCT 1686").
constexpr DatesHeld kNoDateInCommon[4][4] = {
    {kNeither, kBirthOnly, kDeathOnly, kBoth},           // yours has neither
    {kNeither, kDeathOnly, kNoSuchDates, kNoSuchDates},  // a birth only
    {kNeither, kBirthOnly, kDeathOnly, kBoth},           // a death only
    {kNeither, kDeathOnly, kNoSuchDates, kNoSuchDates},  // both
};

constexpr int kDeathYearsApart = 10;

std::uint32_t names_by_dates(DatesHeld held, std::uint32_t name_value) { return held << 16 | name_value; }

// The Gregorian year of a day number (days from 1 Jan 1970).
int year_of_day(std::int32_t day) {
  const std::int64_t z = static_cast<std::int64_t>(day) + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;  // March is 0
  return static_cast<int>(year_of_era + era * 400 + (month_index >= 10 ? 1 : 0));
}

// The years a date allows, when they are few enough to key a person by: a "BEF 1850" allows a
// century and says too little.
struct Years {
  int first;
  int last;
};
constexpr int kMostKeyedYears = 12;

std::optional<Years> keyed_years(const std::optional<DaySpan>& span) {
  if (!span) return std::nullopt;
  const Years years{year_of_day(span->earliest), year_of_day(span->latest)};
  if (years.last - years.first > kMostKeyedYears) return std::nullopt;
  return years;
}

// The values a person's given names are keyed by: each name's initial (letters below 256) and
// each variant group it belongs to (data/given-names; 256 on). A person without a known given
// name (none, "_____", "...", "? (unnamed)") is filed under kNameless and looks up kAnyName,
// under which everyone is filed; a person with one looks up kNameless too.
constexpr std::uint32_t kNameless = 0xFFFE;
constexpr std::uint32_t kAnyName = 0xFFFF;
constexpr std::uint32_t kLastGroupValue = 0xFFFD;  // groups past it share one value: more found, none lost
enum class NameUse { filed, looked_up };

template <class Visit>
void for_each_name_value(const char* given_names, NameUse use, Visit visit) {
  FoldedNames folded;
  fold_given_names(given_names, summary_width::kGivenName, &folded);
  const bool known = folded.count > 0 && std::strchr(given_names, '?') == nullptr;
  if (!known) {
    visit(use == NameUse::filed ? kNameless : kAnyName);
    if (use == NameUse::filed) visit(kAnyName);
    return;
  }
  const GivenNameTable& variants = given_name_variants();
  for (int i = 0; i < folded.count; ++i) {
    const std::string_view name = folded.name(i);
    visit(static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])));
    for (const std::uint32_t group : variants.groups_of(name)) visit(std::min(group + 256, kLastGroupValue));
  }
  visit(use == NameUse::filed ? kAnyName : kNameless);
}

}  // namespace

namespace {

using KeyedDates = SelectiveKeyIndex::KeyedDates;

std::optional<Years> born_years(const KeyedDates& dates) {
  if (dates.born_first == KeyedDates::kNoYear) return std::nullopt;
  return Years{dates.born_first, dates.born_last};
}

std::optional<Years> died_years(const KeyedDates& dates) {
  if (dates.died_first == KeyedDates::kNoYear) return std::nullopt;
  return Years{dates.died_first, dates.died_last};
}

std::optional<DaySpan> birth_span(const KeyedDates& dates) {
  if (dates.birth.earliest == KeyedDates::kNoDay) return std::nullopt;
  return dates.birth;
}

std::optional<DaySpan> death_span(const KeyedDates& dates) {
  if (dates.death.earliest == KeyedDates::kNoDay) return std::nullopt;
  return dates.death;
}

// A person of theirs found by name alone still goes when a vague birth conflicts with yours or
// your deaths lie more than kDeathYearsApart years apart.
bool dates_rule_out(const KeyedDates& your, const KeyedDates& their) {
  return dates_conflict(birth_span(your), birth_span(their)) == Evidence::holds ||
         dates_within_years(death_span(your), death_span(their), kDeathYearsApart) == Evidence::fails;
}

}  // namespace

SelectiveKeyIndex::KeyedDates SelectiveKeyIndex::keyed_dates(const PersonRecord& person) {
  KeyedDates dates;
  const std::optional<DaySpan> birth = person.span(PersonRecord::date_slot(PersonRecord::kBirthDate));
  const std::optional<DaySpan> death = person.span(PersonRecord::date_slot(PersonRecord::kDeathDate));
  // A day no date can name stands for none: the spans of real dates lie far from it.
  if (birth && birth->earliest != KeyedDates::kNoDay) dates.birth = *birth;
  if (death && death->earliest != KeyedDates::kNoDay) dates.death = *death;
  const auto keyed = [](const std::optional<Years>& years, std::int16_t* first, std::int16_t* last) {
    if (!years || years->first <= KeyedDates::kNoYear || years->last > INT16_MAX) return;
    *first = static_cast<std::int16_t>(years->first);
    *last = static_cast<std::int16_t>(years->last);
  };
  keyed(keyed_years(birth), &dates.born_first, &dates.born_last);
  keyed(keyed_years(death), &dates.died_first, &dates.died_last);
  return dates;
}

bool SelectiveKeyIndex::dates_may_meet(const KeyedDates& your, std::uint32_t line) const {
  const KeyedDates& their = dates_[line];
  const auto within_window = [](const std::optional<Years>& a, const std::optional<Years>& b) {
    return a && b && b->first <= a->last + kYearWindow && b->last >= a->first - kYearWindow;
  };
  const std::optional<Years> your_born = born_years(your);
  const std::optional<Years> your_died = died_years(your);
  const std::optional<Years> their_born = born_years(their);
  const std::optional<Years> their_died = died_years(their);
  if (within_window(your_born, their_born) || within_window(your_died, their_died)) return true;
  const DatesHeld theirs = dates_held(their_born.has_value(), their_died.has_value());
  bool by_name_alone = false;
  for (const DatesHeld held : kNoDateInCommon[dates_held(your_born.has_value(), your_died.has_value())]) {
    by_name_alone = by_name_alone || (held != kNoSuchDates && held == theirs);
  }
  return by_name_alone && !dates_rule_out(your, their);
}

void SelectiveKeyIndex::take(std::uint64_t key, std::vector<std::uint32_t>* found) const {
  const std::span<const std::uint32_t> lines = lines_.find(key);
  found->insert(found->end(), lines.begin(), lines.end());
}

void SelectiveKeyIndex::build(const TheirPersons& their_persons) {
  name_starts_.assign(1, 0);
  name_values_.clear();
  for (std::size_t i = 0; i < their_persons.size(); ++i) {
    const std::size_t first_value = name_values_.size();
    for_each_name_value(their_persons.record(i).single(PersonRecord::kGivenName), NameUse::filed,
                        [&](std::uint32_t value) { name_values_.push_back(static_cast<std::uint16_t>(value)); });
    std::sort(name_values_.begin() + static_cast<std::ptrdiff_t>(first_value), name_values_.end());
    name_starts_.push_back(static_cast<std::uint32_t>(name_values_.size()));
  }
  dates_.resize(their_persons.size());
  for (std::size_t i = 0; i < their_persons.size(); ++i) dates_[i] = keyed_dates(their_persons.record(i));
  lines_.build([&](const auto& file) {
    for (std::size_t i = 0; i < their_persons.size(); ++i) {
      const PersonRecord& person = their_persons.record(i);
      const auto line = static_cast<std::uint32_t>(i);
      const std::int32_t code = person.code();
      const std::optional<Years> born = born_years(dates_[i]);
      const std::optional<Years> died = died_years(dates_[i]);
      // By year the lines are filed under the code alone, and the given names are checked on
      // the way out: a key for each year and name would be many small ones.
      for (int year = born ? born->first : 1; born && year <= born->last; ++year) file(make_key(kBirthYear, year, code), line);
      for (int year = died ? died->first : 1; died && year <= died->last; ++year) file(make_key(kDeathYear, year, code), line);
      const DatesHeld held = dates_held(born.has_value(), died.has_value());
      for (std::uint32_t at = name_starts_[i]; at < name_starts_[i + 1]; ++at) {
        file(make_key(kNameByDates, names_by_dates(held, name_values_[at]), code), line);
      }
    }
  });
}

bool SelectiveKeyIndex::names_meet(std::uint32_t line, const std::vector<std::uint16_t>& yours) const {
  const std::uint16_t* theirs = name_values_.data() + name_starts_[line];
  const std::uint16_t* end = name_values_.data() + name_starts_[line + 1];
  for (std::size_t i = 0; i < yours.size() && theirs != end;) {
    if (yours[i] == *theirs) return true;
    if (yours[i] < *theirs) {
      ++i;
    } else {
      ++theirs;
    }
  }
  return false;
}

std::vector<std::uint32_t> SelectiveKeyIndex::candidates(const PersonRecord& your, std::int32_t code) const {
  const KeyedDates your_dates = keyed_dates(your);
  const std::optional<Years> born = born_years(your_dates);
  const std::optional<Years> died = died_years(your_dates);
  std::vector<std::uint16_t> names;
  for_each_name_value(your.single(PersonRecord::kGivenName), NameUse::looked_up,
                      [&](std::uint32_t value) { names.push_back(static_cast<std::uint16_t>(value)); });
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // By name alone: their persons whose births cannot be weighed against yours by year. By year:
  // every person of theirs with a given name alike whose birth (or death) can lie within the two
  // years that d! forgives. The keys lie anywhere in the table: all are fetched before the first
  // is read.
  std::vector<std::uint64_t> by_name;
  std::vector<std::uint64_t> by_year;
  for (const std::uint16_t value : names) {
    for (const DatesHeld held : kNoDateInCommon[dates_held(born.has_value(), died.has_value())]) {
      if (held != kNoSuchDates) by_name.push_back(make_key(kNameByDates, names_by_dates(held, value), code));
    }
  }
  const auto year_keys = [&](KeyKind kind, const Years& years) {
    for (int year = years.first - kYearWindow; year <= years.last + kYearWindow; ++year) {
      by_year.push_back(make_key(kind, year, code));
    }
  };
  if (born) year_keys(kBirthYear, *born);
  if (died) year_keys(kDeathYear, *died);
  for (const std::uint64_t key : by_name) lines_.prefetch(key);
  for (const std::uint64_t key : by_year) lines_.prefetch(key);
  std::vector<std::uint32_t> found;
  for (const std::uint64_t key : by_name) {
    for (const std::uint32_t line : lines_.find(key)) {
      if (!dates_rule_out(your_dates, dates_[line])) found.push_back(line);
    }
  }
  for (const std::uint64_t key : by_year) {
    for (const std::uint32_t line : lines_.find(key)) {
      if (names_meet(line, names)) found.push_back(line);
    }
  }
  // Newest line first, as a walk through their index offers them; a person filed under several
  // of the keys looked up is scored once.
  std::sort(found.begin(), found.end(), std::greater<>());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}
