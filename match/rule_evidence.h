// What the rule operators that weigh evidence decide about two values of a pair of persons: two
// GEDCOM dates (d=, d!, d~N), two given names (g=), two places (p=). Each answers for the two
// texts as stored in the summaries; an empty text leaves the question undecided.
#pragma once

#include <optional>

#include "match/gedcom_date.h"

enum class Evidence { holds, fails, undecided };

// d=  the two dates could name the same day (a vaguer date is compatible with a more exact one
//     inside it; ABT, EST and CAL widen a date by two years).
Evidence dates_compatible(const char* first, const char* second);
// d!  the dates cannot be within two years of each other.
Evidence dates_conflict(const char* first, const char* second);
// d~N the dates can be within N years of each other.
Evidence dates_within_years(const char* first, const char* second, int years);
// The days a date text stands for as the date operators read it: none for an empty text, one
// cut short by its field, or one that does not read as a date.
std::optional<DaySpan> date_evidence_span(const char* text);
// The date operators on spans worked out before (date_evidence_span).
Evidence dates_compatible(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b);
Evidence dates_conflict(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b);
Evidence dates_within_years(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b, int years);
// g=  the given names agree: equal after folding, an initial or abbreviation of the other, one
//     name among the other's names, or variants of one name (data/given-names).
Evidence given_names_agree(const char* first, const char* second);
// p=  the places agree: equal after folding, or one names a part of the other ("Linz" and
//     "Linz, Oberösterreich, Austria").
Evidence places_agree(const char* first, const char* second);
