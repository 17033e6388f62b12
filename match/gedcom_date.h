// GEDCOM dates as the matching rules see them: the span of days a date text allows. "2 FEB 1867"
// is one day, "FEB 1867" a month, "1867" a year; "ABT 1867" is a year that may be off by two;
// "BEF 1867" reaches a century back, "AFT 1867" a century on; "BET 1850 AND 1860" and "FROM 1850
// TO 1860" span both dates. Real files add their own spellings (lower case, "abt.", "c.",
// "circa", "1850?", "<1850", full and foreign month names, "12.03.1851", "1851-03-12", dual
// years "1699/00", "BC"); these read the same. A text that names no date this way ("(unknown)",
// a Hebrew calendar date) has no span: the rules leave such a date undecided.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Day numbers count from 1 Jan 1970 in the proleptic Gregorian calendar; years before 1 AD are
// astronomical (1 BC is year 0). Julian dates are read as if Gregorian: ten days matter little
// against the years that matching weighs.
std::int32_t day_number(int year, int month, int day);
// The same day of the month the given number of years later (earlier when negative); 29 Feb
// becomes 28 Feb in a year without it.
std::int32_t shift_years(std::int32_t day, int years);

// The qualifier a date was written with, as the compact forms write it again.
enum class DateQualifier { none, about, estimated, calculated, before, after, from, to };

struct GedcomDate {
  // The days the date as written allows, both ends included; an approximate date is widened by
  // approximate_span() on top.
  std::int32_t earliest = 0;
  std::int32_t latest = 0;
  bool approximate = false;
  DateQualifier qualifier = DateQualifier::none;
  // For BEF, AFT, FROM and TO: the days of the date the qualifier stands before.
  std::int32_t anchor_earliest = 0;
  std::int32_t anchor_latest = 0;
};

// How far an approximate date (ABT, EST, CAL, "c.", "1850?") may be off, on either side.
inline constexpr int kApproximateYears = 2;
// How far BEF and TO reach back and AFT and FROM reach on.
inline constexpr int kOpenEndYears = 100;

std::optional<GedcomDate> parse_gedcom_date(std::string_view text);

// Whether a date text that fills a field of the given width ends in a number too short for a
// year: a grammar that stores the first bytes of a date leaves such texts ("ABT 3 Sep 1" of
// "ABT 3 Sep 1571"), and their year is not to be trusted.
bool date_looks_cut(std::string_view text, std::size_t width);

// The span a date stands for in matching: its days, an approximate one widened on both sides.
struct DaySpan {
  std::int32_t earliest;
  std::int32_t latest;
};
DaySpan matching_span(const GedcomDate& date);
