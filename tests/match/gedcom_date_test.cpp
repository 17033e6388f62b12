/*
 * Tests parse_gedcom_date, which turns GEDCOM and free-form date text into a span of day numbers
 * with a qualifier and an approximate flag. It also tests matching_span, which widens approximate
 * dates, and the operators dates_compatible, dates_conflict and dates_within_years, which return
 * Evidence for two texts. fit_gedcom_date, which shortens a date to a field width, is tied back to
 * the parser and operators by expect_fit_keeps_meaning. day_text prints day numbers as
 * year-month-day so the expectations read as dates. The last test runs over every DATE line of the
 * .ged files in a shared folder when that folder exists.
 */
#include "match/gedcom_date.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "match/date_fit.h"
#include "match/rule_evidence.h"

namespace {

// A day as the tests write it: "1867-02-02", "-499-01-01" (500 BC, astronomical).
std::string day_text(std::int32_t day) {
  // 1970 + day / 366 is only a first guess; the two loops move the year until day_number(year, 1,
  // 1) <= day < day_number(year + 1, 1, 1), so the guess may be off in either direction.
  int year = 1970 + day / 366;
  while (day_number(year + 1, 1, 1) <= day) ++year;
  while (day_number(year, 1, 1) > day) --year;
  // Steps back from December to the first month that starts on or before the day.
  int month = 12;
  while (day_number(year, month, 1) > day) --month;
  char text[32];
  // The day of the month is the offset from the month's first day plus one: for 1867-02-02 the
  // offset from 1867-02-01 is 1, giving 02.
  std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, static_cast<int>(day - day_number(year, month, 1)) + 1);
  return text;
}

// One expected parse; earliest and latest are the span's ends in day_text form.
struct ParseCase {
  const char* text;
  const char* earliest;
  const char* latest;
  bool approximate;
  DateQualifier qualifier;
};

constexpr DateQualifier kNone = DateQualifier::none;
constexpr DateQualifier kAbout = DateQualifier::about;

TEST(GedcomDate, ReadsTheFormsOfGedcomAndOfRealFiles) {
  // Per the rows, a month or a year covers all its days, so FEB 1868 ends on the 29th in a leap
  // year. BEF and TO open 100 years before the date's first day, and AFT and FROM close 100 years
  // after its last. A dual year such as 1699/00 covers both years, and 03/04/1851 runs from 4
  // March to 3 April since either order may be meant. BC years are astronomical, so 500 BC is
  // -499.
  const ParseCase cases[] = {
      {"2 FEB 1867", "1867-02-02", "1867-02-02", false, kNone},
      {"FEB 1868", "1868-02-01", "1868-02-29", false, kNone},
      {"1867", "1867-01-01", "1867-12-31", false, kNone},
      {"  1867", "1867-01-01", "1867-12-31", false, kNone},
      {"12 Sep 1571", "1571-09-12", "1571-09-12", false, kNone},
      {"12 September 1571", "1571-09-12", "1571-09-12", false, kNone},
      {"12 sept. 1571", "1571-09-12", "1571-09-12", false, kNone},
      {"3rd of March 1850", "1850-03-03", "1850-03-03", false, kNone},
      {"March 3, 1850", "1850-03-03", "1850-03-03", false, kNone},
      {"12. Okt 1850", "1850-10-12", "1850-10-12", false, kNone},
      {"1 juin 1850", "1850-06-01", "1850-06-01", false, kNone},
      {"12.03.1851", "1851-03-12", "1851-03-12", false, kNone},
      {"1851-03-12", "1851-03-12", "1851-03-12", false, kNone},
      {"03/04/1851", "1851-03-04", "1851-04-03", false, kNone},  // either order
      {"25/12/1851", "1851-12-25", "1851-12-25", false, kNone},
      {"ABT 1867", "1867-01-01", "1867-12-31", true, kAbout},
      {"abt 3 Sep 1571", "1571-09-03", "1571-09-03", true, kAbout},
      {"ABT. 1850", "1850-01-01", "1850-12-31", true, kAbout},
      {"c. 1850", "1850-01-01", "1850-12-31", true, kAbout},
      {"ca 1850", "1850-01-01", "1850-12-31", true, kAbout},
      {"circa 1850", "1850-01-01", "1850-12-31", true, kAbout},
      {"about 1850", "1850-01-01", "1850-12-31", true, kAbout},
      {"1850?", "1850-01-01", "1850-12-31", true, kAbout},
      {"EST 1850", "1850-01-01", "1850-12-31", true, DateQualifier::estimated},
      {"CAL 12 DEC 1850", "1850-12-12", "1850-12-12", true, DateQualifier::calculated},
      {"BEF 1850", "1750-01-01", "1850-12-31", false, DateQualifier::before},
      {"<1850", "1750-01-01", "1850-12-31", false, DateQualifier::before},
      {"Bef 12 Nov 1850", "1750-11-12", "1850-11-12", false, DateQualifier::before},
      {"AFT 3 MAR 1850", "1850-03-03", "1950-03-03", false, DateQualifier::after},
      {">1850", "1850-01-01", "1950-12-31", false, DateQualifier::after},
      {"aft. 1850 (or '51?)", "1850-01-01", "1950-12-31", false, DateQualifier::after},
      {"by abt. 1850", "1750-01-01", "1850-12-31", true, DateQualifier::before},
      {"BET 1850 AND 1860", "1850-01-01", "1860-12-31", false, kNone},
      {"BET MAY 1979 AND AUG 1979", "1979-05-01", "1979-08-31", false, kNone},
      {"between 1850 & 1860", "1850-01-01", "1860-12-31", false, kNone},
      {"Bet 1850 - 1860", "1850-01-01", "1860-12-31", false, kNone},
      {"FROM 1850 TO 1860", "1850-01-01", "1860-12-31", false, kNone},
      {"From 12 Jun 1850 to 3 Feb 1851", "1850-06-12", "1851-02-03", false, kNone},
      {"FROM 12 MAR 1850", "1850-03-12", "1950-03-12", false, DateQualifier::from},
      {"TO 1860", "1760-01-01", "1860-12-31", false, DateQualifier::to},
      {"1850-1860", "1850-01-01", "1860-12-31", false, kNone},
      {"INT 1850 (from estimated age)", "1850-01-01", "1850-12-31", false, kNone},
      {"1699/00", "1699-01-01", "1700-12-31", false, kNone},
      {"12 FEB 1699/00", "1699-02-12", "1700-02-12", false, kNone},
      {"JAN 1750/51", "1750-01-01", "1751-01-31", false, kNone},
      {"Jan 1700/1701", "1700-01-01", "1701-01-31", false, kNone},
      {"ABT    1103/1105", "1103-01-01", "1105-12-31", true, kAbout},
      {"1850 or 1851", "1850-01-01", "1851-12-31", false, kNone},
      {"500 BC", "-499-01-01", "-499-12-31", false, kNone},
      {"ABT 44 B.C.", "-43-01-01", "-43-12-31", true, kAbout},
      {"800 AD", "800-01-01", "800-12-31", false, kNone},
      {"@#DJULIAN@ 12 MAR 1700", "1700-03-12", "1700-03-12", false, kNone},
  };
  // ASSERT stops the test at the first text that does not parse, because the checks below
  // dereference date.
  for (const ParseCase& c : cases) {
    const std::optional<GedcomDate> date = parse_gedcom_date(c.text);
    ASSERT_TRUE(date.has_value()) << c.text;
    EXPECT_EQ(day_text(date->earliest), c.earliest) << c.text;
    EXPECT_EQ(day_text(date->latest), c.latest) << c.text;
    EXPECT_EQ(date->approximate, c.approximate) << c.text;
    EXPECT_EQ(date->qualifier, c.qualifier) << c.text;
  }
}

// Empty or placeholder text, other calendars, impossible days such as 31 FEB, a day and year with
// no month, a range with one end or three, a dangling dual year and a second year before the first
// must all give no date.
TEST(GedcomDate, TextThatNamesNoDayIsNoDate) {
  for (const char* text : {"", "   ", "(unknown)", "<unknown>", "Ginnungagap", "Died: 999 BC", "@#DHEBREW@ 5600",
                           "@#DFRENCH R@ 12 VEND 11", "31 FEB 1850", "13.13.1850", "BET 1850", "3 1850", "12 MAR",
                           "1850 or", "Sometime 1850", "12 FEB 1699/", "1699/1600", "BET 1850 AND 1860 AND 1870"}) {
    EXPECT_FALSE(parse_gedcom_date(text).has_value()) << text;
  }
}

// The span grows two years each way; 29 FEB has no match in 1850 or 1854, and the expected ends
// fall on 28 FEB. An exact day stays one day.
TEST(GedcomDate, AnApproximateDateIsWidenedByTwoYearsForMatching) {
  const DaySpan wide = matching_span(*parse_gedcom_date("ABT 29 FEB 1852"));
  EXPECT_EQ(day_text(wide.earliest), "1850-02-28");
  EXPECT_EQ(day_text(wide.latest), "1854-02-28");
  const DaySpan exact = matching_span(*parse_gedcom_date("29 FEB 1852"));
  EXPECT_EQ(exact.earliest, exact.latest);
}

// ---------------------------------------------------------------------------------------------

constexpr Evidence H = Evidence::holds;
constexpr Evidence F = Evidence::fails;
constexpr Evidence U = Evidence::undecided;

// Expected answers of the three operators for one pair; years is the bound passed to
// dates_within_years only.
struct OperatorCase {
  const char* first;
  const char* second;
  Evidence compatible;  // d=
  Evidence conflict;    // d!
  int years;
  Evidence within;  // d~years
};

TEST(DateEvidence, CompatibleConflictingAndWithinYears) {
  // Per the rows, compatible holds when the spans overlap, with approximate ones widened by two
  // years, so ABT 1867 reaches only 1869 and fails against 1870. Conflict holds only beyond two
  // years apart, as 1 JAN 1850 against 2 JAN 1852 shows. Within holds when the gap is at most the
  // given years, so 1867 and 1869, a year and a day apart, fail within 1.
  const OperatorCase cases[] = {
      {"2 FEB 1867", "2 FEB 1867", H, F, 0, H},
      {"2 FEB 1867", "ABT 1867", H, F, 0, H},  // vaguer but compatible
      {"2 FEB 1867", "1867", H, F, 0, H},
      {"2 FEB 1867", "FEB 1867", H, F, 0, H},
      {"2 FEB 1867", "3 FEB 1867", F, F, 1, H},
      {"2 FEB 1867", "ABT 1869", H, F, 0, H},
      {"ABT 1867", "1870", F, F, 1, H},
      {"1867", "1869", F, F, 1, F},  // 31 Dec 1867 and 1 Jan 1869 are a year and a day apart
      {"1867", "1870", F, H, 2, F},  // at least two years and a day
      {"1867", "1870", F, H, 3, H},
      {"1 JAN 1850", "1 JAN 1852", F, F, 2, H},
      {"1 JAN 1850", "2 JAN 1852", F, H, 2, F},
      {"29 FEB 1852", "28 FEB 1850", F, F, 2, H},
      {"BEF 1850", "1820", H, F, 0, H},
      {"BEF 1850", "1860", F, H, 10, H},
      {"AFT 1850", "1849", F, F, 1, H},
      {"AFT 1850", "1920", H, F, 0, H},
      {"BET 1850 AND 1860", "12 MAR 1855", H, F, 0, H},
      {"FROM 1850 TO 1860", "1862", F, F, 2, H},
      {"1699/00", "1700", H, F, 0, H},
      {"500 BC", "499 BC", F, F, 1, H},
      {"12.03.1851", "12 MAR 1851", H, F, 0, H},
      {"1851-03-12", "13 MAR 1851", F, F, 0, F},
      {"c. 1850", "1852", H, F, 0, H},
      // Missing, unreadable or cut by a grammar that keeps a date's first bytes: undecided.
      {"", "1850", U, U, 2, U},
      {"1850", "", U, U, 2, U},
      {"(unknown)", "1850", U, U, 2, U},
      {"1850", "Ginnungagap", U, U, 2, U},
      {"ABT 3 Sep 1", "1571", U, U, 2, U},
      {"ABT MAR 185", "1850", U, U, 2, U},
      {"BET MAY 197", "1979", U, U, 2, U},
  };
  // Every row is checked in both orders, so an operator that depended on which text comes first
  // would fail.
  for (const OperatorCase& c : cases) {
    for (bool swapped : {false, true}) {
      const char* a = swapped ? c.second : c.first;
      const char* b = swapped ? c.first : c.second;
      const std::string label = std::string(a) + " / " + b;
      EXPECT_EQ(dates_compatible(a, b), c.compatible) << "d= " << label;
      EXPECT_EQ(dates_conflict(a, b), c.conflict) << "d! " << label;
      EXPECT_EQ(dates_within_years(a, b, c.years), c.within) << "d~" << c.years << " " << label;
    }
  }
}

// The operators read each text once and keep what they read: a text read before must not answer
// for a different one.
TEST(DateEvidence, RepeatedAndChangingTextsAnswerForThemselves) {
  // One buffer is rewritten in place, so later calls pass the same pointer with different
  // contents.
  char field[12] = "1850";
  EXPECT_EQ(dates_compatible(field, "1850"), H);
  std::snprintf(field, sizeof field, "1860");
  EXPECT_EQ(dates_compatible(field, "1850"), F);
  // Five thousand different years go through the same buffer; with a bound of 0 years only the
  // text equal to 1850 may hold.
  for (int year = 1000; year < 6000; ++year) {
    std::snprintf(field, sizeof field, "%d", year);
    ASSERT_EQ(dates_within_years(field, "1850", 0), year == 1850 ? H : F) << field;
  }
  // The second call must see the range end on 3 APR 1851 and fail against 1852, although the first
  // call read the same text.
  const char* long_text = "BET 12 MAR 1850 AND 3 APR 1851";
  EXPECT_EQ(dates_compatible(long_text, "1851"), H);
  EXPECT_EQ(dates_compatible(long_text, "1852"), F);
}

// ---------------------------------------------------------------------------------------------

struct FitCase {
  // The full date text.
  const char* value;
  // What fit_gedcom_date must return for an 11-byte field.
  const char* stored;
};

TEST(DateFit, ALongDateKeepsItsQualifierAndYears) {
  // Traced: "12 SEPTEMBER 1850" is 17 bytes and becomes "12 SEP 1850", exactly 11. A range within
  // one year collapses to that year, and one over several years becomes "1850-1860". "(Soon after"
  // is an 11-byte cut, and "Sometime" stops before 1850 rather than inside it. "12 MAR 1850
  // sometime" gives nothing, since "12 MAR 1850" would read as a date.
  const FitCase cases[] = {
      {"2 FEB 1867", "2 FEB 1867"},  // fits: unchanged
      {"ABT 3 Sep 1571", "ABT 1571"},
      {"BET MAY 1979 AND AUG 1979", "1979"},
      {"BET 1850 AND 1860", "1850-1860"},
      {"FROM 12 MAR 1850 TO 3 APR 1851", "1850-1851"},
      {"FROM 12 MAR 1850 TO 3 APR 1850", "1850"},
      {"BET 1 MAR 1850 AND 20 MAR 1850", "MAR 1850"},
      {"BEF 12 DEC 1850", "BEF 1850"},
      {"AFT 12 DEC 1850", "AFT 1850"},
      {"FROM 12 MAR 1850", "FROM 1850"},
      {"TO 12 MARCH 1850", "TO MAR 1850"},
      {"EST 12 MAR 1850", "EST 1850"},
      {"12 SEPTEMBER 1850", "12 SEP 1850"},
      {"12 FEB 1699/00", "1699-1700"},
      {"INT 1850 (from estimated age)", "1850"},
      {"abt. 1850 (or '51?)", "ABT 1850"},
      {"ABT 12 MAR 1850 BC", "ABT 1850 BC"},
      {"@#DJULIAN@ 12 MAR 1700", "12 MAR 1700"},
      // No date: cut, never inside a number, and left out when the rest would read as one.
      {"(Soon after 12 October 1850)", "(Soon after"},
      {"Sometime 1850 or so", "Sometime"},
      {"12 MAR 1850 sometime", ""},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fit_gedcom_date(c.value, 11), c.stored) << c.value;
  }
}

// What a date means for matching survives the shortening: the stored form reads as a date that
// allows every day the original allows, and never ends inside a number of the original.
void expect_fit_keeps_meaning(const std::string& value) {
  // Whatever the input, the stored form fits the 11-byte field.
  const std::string stored = fit_gedcom_date(value, 11);
  ASSERT_LE(stored.size(), 11u) << value;
  const std::optional<GedcomDate> original = parse_gedcom_date(value);
  // A value of 11 bytes or fewer must come back unchanged.
  if (value.size() <= 11) {
    EXPECT_EQ(stored, value);
    return;
  }
  // For text that is no date, the stored form must be a prefix of it, must not stop between two
  // digits and must not itself read as a date.
  if (!original) {
    ASSERT_EQ(value.compare(0, stored.size(), stored), 0) << value << " -> " << stored;
    // value[stored.size()] is in range because value is longer than 11 bytes and stored is at most
    // 11.
    const bool in_number = !stored.empty() && std::isdigit(static_cast<unsigned char>(stored.back())) &&
                           std::isdigit(static_cast<unsigned char>(value[stored.size()]));
    EXPECT_FALSE(in_number) << value << " -> " << stored;
    EXPECT_FALSE(parse_gedcom_date(stored).has_value()) << value << " -> " << stored;
    return;
  }
  if (stored.empty()) return;  // no form holds it ("by abt. 1850 or so")
  const std::optional<GedcomDate> again = parse_gedcom_date(stored);
  ASSERT_TRUE(again.has_value()) << value << " -> " << stored;
  // The stored span may start earlier and end later than the original, never the reverse, and the
  // operators must find the two compatible.
  EXPECT_LE(again->earliest, original->earliest) << value << " -> " << stored;
  EXPECT_GE(again->latest, original->latest) << value << " -> " << stored;
  EXPECT_EQ(dates_compatible(stored.c_str(), value.c_str()), Evidence::holds) << value << " -> " << stored;
}

TEST(DateFit, EveryFormKeepsItsMeaning) {
  // Long dates of each form mixed with texts that may not read as dates; expect_fit_keeps_meaning
  // applies whichever rule fits each.
  for (const char* value : {"ABT 3 Sep 1571", "BET MAY 1979 AND AUG 1979", "12 FEB 1699/1700", "Bef 9 Jan 1700-1701",
                            "FROM 12 DEC 1850 TO 9 JAN 1851", "abt. 999 BC (or abt. 998 BC)", "AFT 12 MAY 1850 BC",
                            "by abt. 1850 (or so)", "BET 12 DEC 3000 BC AND 1 JAN 2999 BC", "(No idea of the date)",
                            "Died: 1850 BC in battle", "INT 9 TVT 5600 (interpreted Hebrew date)"}) {
    expect_fit_keeps_meaning(value);
  }
}

// Every date of the real files at hand: how many read as dates, and each one's stored form.
TEST(DateFit, EveryDateOfTheRealFilesKeepsItsMeaning) {
  // The folder comes from the KINFOLD_SHARED_GEDCOM macro; when it is absent the test is skipped,
  // not failed.
  const std::filesystem::path folder = KINFOLD_SHARED_GEDCOM;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is not there";
  int dates = 0;
  int read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".ged") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    for (std::string line; std::getline(file, line);) {
      // Files with CRLF ends leave a CR after getline, and it would otherwise become part of the
      // date text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t at = line.find(" DATE ");
      // Only a tag right after a short level number counts: at is 1 for "2 DATE 12 MAR 1850", and
      // a " DATE " later in free text is skipped.
      if (at == std::string::npos || at > 3) continue;
      const std::string value = line.substr(at + 6);
      ++dates;
      if (parse_gedcom_date(value)) ++read;
      expect_fit_keeps_meaning(value);
    }
  }
  // The count is only printed; no expectation rests on how many dates read.
  std::printf("%d of %d dates read as dates\n", read, dates);
}

}  // namespace
