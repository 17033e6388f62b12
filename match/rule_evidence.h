// What the rule operators that weigh evidence decide about two values of a pair of persons: two
// GEDCOM dates (d=, d!, d~N), two given names (g=), two places (p=). Each answers for the two
// texts as stored in the summaries; an empty text leaves the question undecided.
#pragma once

enum class Evidence { holds, fails, undecided };

// d=  the two dates could name the same day (a vaguer date is compatible with a more exact one
//     inside it; ABT, EST and CAL widen a date by two years).
Evidence dates_compatible(const char* first, const char* second);
// d!  the dates cannot be within two years of each other.
Evidence dates_conflict(const char* first, const char* second);
// d~N the dates can be within N years of each other.
Evidence dates_within_years(const char* first, const char* second, int years);
// g=  the given names agree: equal after folding, an initial or abbreviation of the other, one
//     name among the other's names, or variants of one name (data/given-names).
Evidence given_names_agree(const char* first, const char* second);
// p=  the places agree: equal after folding, or one names a part of the other ("Linz" and
//     "Linz, Oberösterreich, Austria").
Evidence places_agree(const char* first, const char* second);
