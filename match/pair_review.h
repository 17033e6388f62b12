// A reported pair as a reviewer reads it: both persons' fields side by side, each row marked by
// whether the two values agree, and the orders the list of pairs can be read in.
#pragma once

#include <string>
#include <vector>

#include "match/pair_evidence.h"

// Whether two values of a row agree, as the rules' operators weigh them: names by their sound
// codes, given names, dates and places by what g=, d= and p= decide. A row with a value missing
// on one side, or one not weighed (ids), is neither.
enum class FieldVerdict { neither, agree, conflict };

struct SideBySideRow {
  std::string label;
  std::string your;
  std::string their;
  FieldVerdict verdict = FieldVerdict::neither;
};

// Every field of either person, in the order of a .STD line; a marriage or child only one of the
// two has gets a row with the other side empty.
std::vector<SideBySideRow> side_by_side(const PairEvidence& pair);

enum class PairOrder { by_score, by_name, by_birth_date };
// "score", "name", "birth date".
const char* pair_order_name(PairOrder order);

// The places of the pairs in the order: by score, highest first; by your person's surname and
// given name; by your person's birth date, undated ones last. Ties keep the report's order.
std::vector<std::size_t> pairs_in_order(const std::vector<PairEvidence>& pairs, PairOrder order);

// Brings the pairs' decisions up to date: a pair now decided "Not same" goes, the others take
// the decision made since the compare.
void apply_decisions(const PairDecisions& decisions, std::vector<PairEvidence>* pairs);

// "Given Surname" of a person's .STD line, as the decisions file names it.
std::string person_name(const std::string& line);

// Whether either person's name holds the text, in any letter case; every pair for an empty text.
bool pair_names_hold(const PairEvidence& pair, const std::string& text);
