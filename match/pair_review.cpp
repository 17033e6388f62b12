/*
 * Builds the reviewer's views of reported pairs from their evidence and .STD lines. side_by_side
 * merges both persons' named fields into rows and weighs each row with the comparisons the rule
 * operators use. pairs_in_order returns a permutation of places and leaves the pairs where they
 * are. pair_names_hold filters pairs by name text, and apply_decisions folds the saved decisions
 * into pairs read from an evidence file.
 */
#include "match/pair_review.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <numeric>

#include "match/name_code.h"
#include "match/rule_evidence.h"

namespace {

constexpr std::size_t kSurnamePlace = 0;
constexpr std::size_t kGivenNamePlace = 3;
constexpr std::size_t kBirthDatePlace = 7;

bool label_has(const std::string& label, const char* words) { return label.find(words) != std::string::npos; }

FieldVerdict verdict_of(Evidence evidence) {
  switch (evidence) {
    case Evidence::holds: return FieldVerdict::agree;
    case Evidence::fails: return FieldVerdict::conflict;
    case Evidence::undecided: break;
  }
  return FieldVerdict::neither;
}

// Labels are tested from most to least specific: "Spouse 1 given name" reaches given_names_agree
// before the surname default, "Child 1 birth date" reaches dates_compatible and "Marriage 1 place"
// reaches places_agree. A value missing on either side is never weighed, and neither is the id or
// the submitter.
FieldVerdict weigh(const std::string& label, const std::string& your, const std::string& their) {
  if (your.empty() || their.empty() || label == "Id" || label == "Submitter") return FieldVerdict::neither;
  if (label_has(label, "given name")) return verdict_of(given_names_agree(your.c_str(), their.c_str()));
  if (label_has(label, "date")) return verdict_of(dates_compatible(your.c_str(), their.c_str()));
  if (label_has(label, "place")) return verdict_of(places_agree(your.c_str(), their.c_str()));
  if (label == "Sex") return your == their ? FieldVerdict::agree : FieldVerdict::conflict;
  // Every other field is a surname.
  return surname_code_compare(your, their) == 0 ? FieldVerdict::agree : FieldVerdict::conflict;
}

// Lowers each byte through std::tolower on its unsigned value, which keeps bytes above 0x7F out of
// tolower's undefined negative range.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The first day of a birth date, for sorting: undated ones after every date.
long long birth_day(const std::string& date) {
  const std::optional<DaySpan> span = date_evidence_span(date.c_str());
  return span ? span->earliest : LLONG_MAX;
}

}  // namespace

std::vector<SideBySideRow> side_by_side(const PairEvidence& pair) {
  const auto yours = person_fields(pair.your_person);
  const auto theirs = person_fields(pair.their_person);
  std::vector<SideBySideRow> rows;
  // The single fields come first in both, in the same order; the entries follow, in the order of
  // their labels' first appearance.
  for (const auto& [label, value] : yours) rows.push_back({label, value, "", FieldVerdict::neither});
  // Each of their fields finds your row of the same label. One you lack is appended after all your
  // rows: if you have one child and they have two, the "Child 2" rows come last.
  for (const auto& [label, value] : theirs) {
    const std::string& wanted = label;  // clang before 16 lets no lambda capture a structured binding
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const SideBySideRow& r) { return r.label == wanted; });
    if (row != rows.end()) {
      row->their = value;
    } else {
      rows.push_back({label, "", value, FieldVerdict::neither});
    }
  }
  // Verdicts wait until both sides are filled, since a row's value from their side arrives after
  // the row is made.
  for (SideBySideRow& row : rows) row.verdict = weigh(row.label, row.your, row.their);
  return rows;
}

const char* pair_order_name(PairOrder order) {
  switch (order) {
    case PairOrder::by_score: return "score";
    case PairOrder::by_name: return "name";
    case PairOrder::by_birth_date: return "birth date";
  }
  return "";
}

std::vector<std::size_t> pairs_in_order(const std::vector<PairEvidence>& pairs, PairOrder order) {
  std::vector<std::size_t> places(pairs.size());
  std::iota(places.begin(), places.end(), std::size_t{0});
  switch (order) {
    case PairOrder::by_score:
      // Highest score first; stable_sort keeps equal scores in the report's order.
      std::stable_sort(places.begin(), places.end(),
                       [&](std::size_t a, std::size_t b) { return pairs[a].score > pairs[b].score; });
      break;
    case PairOrder::by_name: {
      std::vector<std::string> names;
      for (const PairEvidence& pair : pairs) {
        // The \x01 between surname and given name sorts below any printable character, so a
        // surname ranks before a longer one that it begins: "smith\x01zoe" comes before
        // "smithe\x01ann".
        names.push_back(lowered(person_field(pair.your_person, kSurnamePlace)) + '\x01' +
                        lowered(person_field(pair.your_person, kGivenNamePlace)));
      }
      std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
      break;
    }
    case PairOrder::by_birth_date: {
      std::vector<long long> days;
      // The keys are computed once per pair rather than in the comparator, since person_field
      // splits the whole line on each call.
      for (const PairEvidence& pair : pairs) days.push_back(birth_day(person_field(pair.your_person, kBirthDatePlace)));
      std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) { return days[a] < days[b]; });
      break;
    }
  }
  return places;
}

bool pair_names_hold(const PairEvidence& pair, const std::string& text) {
  if (text.empty()) return true;
  const std::string wanted = lowered(text);
  for (const std::string* line : {&pair.your_person, &pair.their_person}) {
    // Built as "given surname" and lowered, so a search text spanning both names matches: "ann
    // smi" finds Ann Smith.
    const std::string name =
        lowered(person_field(*line, kGivenNamePlace) + " " + person_field(*line, kSurnamePlace));
    if (name.find(wanted) != std::string::npos) return true;
  }
  return false;
}

void apply_decisions(const PairDecisions& decisions, std::vector<PairEvidence>* pairs) {
  // The predicate both stores each pair's current decision and drops the pairs decided not same,
  // so every kept pair ends with find's answer rather than the one written at compare time.
  std::erase_if(*pairs, [&](PairEvidence& pair) {
    pair.decision = decisions.find(pair.key);
    return pair.decision == Decision::not_same;
  });
}

std::string person_name(const std::string& line) {
  const std::string given = person_field(line, kGivenNamePlace);
  const std::string surname = person_field(line, kSurnamePlace);
  // Either name alone when the other is empty; "" when both are.
  return given.empty() ? surname : surname.empty() ? given : given + " " + surname;
}
