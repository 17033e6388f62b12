/*
 * Reads the date texts of family files into spans of day numbers. parse_gedcom_date copies the
 * text into a local buffer with prepare, splits it into at most kMaxTokens tokens with tokenize,
 * and hands each part between "or" words to parse_tokens. parse_tokens strips qualifiers and
 * splits ranges, and parse_simple reads each single date down to calendar_span and day_number.
 * Token words are views into that buffer, so they live only for one parse_gedcom_date call, while
 * the returned GedcomDate holds only numbers. shift_years, date_looks_cut and matching_span work
 * on the finished day numbers.
 */
#include "match/gedcom_date.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------------
// Calendar arithmetic (days from civil, after H. Hinnant's public-domain algorithms).

bool is_leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Month must be 1 to 12. calendar_span checks the range before it calls this, and shift_years
// passes a month that civil_from_days produced.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

struct Civil {
  int year, month, day;
};

// Inverse of day_number, so civil_from_days(day_number(y, m, d)) gives back y, m, d. It works in
// 64 bits and counts months from March, so that 29 Feb falls last in the count. mp below 10 maps
// to March to December; the rest map to January and February of the next year.
Civil civil_from_days(std::int32_t days) {
  const std::int64_t z = static_cast<std::int64_t>(days) + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// ---------------------------------------------------------------------------------------------
// Tokens.

enum class Kind : std::uint8_t { number, word, symbol };

// Only the fields for its kind are set. The rest stay at the zeros that tokenize writes first.
struct Token {
  Kind kind;
  char symbol;         // for symbols
  int value;           // for numbers
  int digits;          // for numbers
  std::string_view text;  // for words, lower case
};

// prepare fails on more than this many bytes before any '(', and tokenize fails on a token past
// kMaxTokens.
constexpr std::size_t kMaxText = 160;
constexpr std::size_t kMaxTokens = 24;

struct Tokens {
  std::array<Token, kMaxTokens> items;
  std::size_t count = 0;
};

// Any byte from 0x80 up counts as a letter, so UTF-8 letters stay inside their word ("märz"). Only
// lower case is tested, since prepare lowered the ASCII capitals.
bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0x80; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Splits lower-case text into numbers, words and single-character symbols. Blanks and commas
// only separate; a full stop after a word marks an abbreviation and is dropped; an ordinal's
// ending ("3rd") stays with its number. Anything else the dates never use fails.
bool tokenize(std::string_view text, Tokens* out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    // Checked before a token is taken, so a 25th token fails the whole text instead of writing
    // past the array.
    if (out->count == kMaxTokens) return false;
    Token& token = out->items[out->count++];
    token = Token{Kind::symbol, 0, 0, 0, {}};
    if (is_digit(c)) {
      token.kind = Kind::number;
      while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) {
        // A sixth digit fails the text, which keeps value below 100000.
        if (token.digits == 5) return false;
        token.value = token.value * 10 + (text[i] - '0');
        ++token.digits;
        ++i;
      }
      // The ending is skipped only when no letter follows it. "3rd" gives the number 3, while in
      // "3rds" the letters become a word of their own.
      const std::string_view rest = text.substr(i, 2);
      if (rest == "st" || rest == "nd" || rest == "rd" || rest == "th") {
        if (i + 2 >= text.size() || !is_letter(static_cast<unsigned char>(text[i + 2]))) i += 2;
      }
    } else if (is_letter(c)) {
      // The dot after a word is consumed with it: "abt." and "b.c." read as "abt" and as "b", "c".
      const std::size_t start = i;
      while (i < text.size() && is_letter(static_cast<unsigned char>(text[i]))) ++i;
      token.kind = Kind::word;
      token.text = text.substr(start, i - start);
      if (i < text.size() && text[i] == '.') ++i;
    } else if (c != 0 && std::strchr("/-.<>?~&", c) != nullptr) {
      // A NUL byte is ruled out beforehand because strchr also finds the string's terminating
      // zero.
      token.symbol = static_cast<char>(c);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// A half-open run of tokens, begin included and end excluded.
struct Range {
  const Token* begin;
  const Token* end;
  std::size_t size() const { return static_cast<std::size_t>(end - begin); }
  bool empty() const { return begin == end; }
};

bool is_word(const Token& token, std::string_view word) { return token.kind == Kind::word && token.text == word; }
bool is_symbol(const Token& token, char symbol) { return token.kind == Kind::symbol && token.symbol == symbol; }

template <std::size_t N>
bool is_one_of(const Token& token, const std::array<std::string_view, N>& words) {
  return token.kind == Kind::word && std::find(words.begin(), words.end(), token.text) != words.end();
}

// ---------------------------------------------------------------------------------------------
// Months: English as GEDCOM writes them, and the spellings of German, French, Dutch and
// Scandinavian files; any word of three letters or more that begins one of these names.

struct MonthName {
  std::string_view name;
  int month;
};

// month_of takes the first entry its word begins, so order matters: "mar" finds "march" (3) and
// "mai" finds "mai" (5). Names are compared byte by byte, so the accented spellings match only as
// UTF-8.
constexpr MonthName kMonthNames[] = {
    {"january", 1},  {"januar", 1},    {"janvier", 1},   {"januari", 1},   {"jänner", 1},
    {"february", 2}, {"februar", 2},   {"février", 2},   {"fevrier", 2},   {"februari", 2},
    {"march", 3},    {"märz", 3},      {"maerz", 3},     {"mars", 3},      {"maart", 3},
    {"april", 4},    {"avril", 4},     {"may", 5},       {"mai", 5},       {"mei", 5},
    {"maj", 5},      {"june", 6},      {"juni", 6},      {"juin", 6},      {"july", 7},
    {"juli", 7},     {"juillet", 7},   {"august", 8},    {"augusti", 8},   {"août", 8},
    {"aout", 8},     {"augustus", 8},  {"september", 9}, {"septembre", 9}, {"october", 10},
    {"oktober", 10}, {"octobre", 10},  {"november", 11}, {"novembre", 11}, {"december", 12},
    {"dezember", 12}, {"décembre", 12}, {"decembre", 12},
};

// Words under three letters are never months, so "ma" is rejected. "dec" gives 12, and any word
// that begins no entry gives 0.
int month_of(const Token& token) {
  if (token.kind != Kind::word || token.text.size() < 3) return 0;
  if (token.text == "sept") return 9;
  for (const MonthName& month : kMonthNames) {
    if (month.name.substr(0, token.text.size()) == token.text) return month.month;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// One date: day, month and year in any of the orders and notations files use.

struct Span {
  // Both ends are included.
  std::int32_t earliest;
  std::int32_t latest;
};

// The span covering both, with any gap between them: 1850 and 1860 give 1 Jan 1850 to 31 Dec 1860.
Span hull(Span a, Span b) { return {std::min(a.earliest, b.earliest), std::max(a.latest, b.latest)}; }

// The span of a day (day > 0), a month (month > 0) or a year; the year is already astronomical.
std::optional<Span> calendar_span(int year, int month, int day) {
  // Month 0 stands for the whole year and day 0 for the whole month, so (1867, 2, 0) gives 1 to 28
  // Feb 1867. A day past the month's end fails, as 30 Feb does.
  if (month < 0 || month > 12) return std::nullopt;
  if (month == 0) return Span{day_number(year, 1, 1), day_number(year, 12, 31)};
  if (day < 0 || day > days_in_month(year, month)) return std::nullopt;
  if (day == 0) return Span{day_number(year, month, 1), day_number(year, month, days_in_month(year, month))};
  const std::int32_t only = day_number(year, month, day);
  return Span{only, only};
}

// The later year of a dual year ("1699/00" and "1699/1700" are 1700), or of two years a file
// gives as either ("1763/65"): the later of the two, at most kMaxEither years on.
constexpr int kMaxEither = 20;

// Worked: 1699 with "00" gives 1699 - 99 + 0 = 1600, which is raised by 100 to 1700. 1763 with
// "65" gives 1765. 1850 with "1" (unit 10) gives 1851. Three or more digits are a full year. A
// result before the first year, or more than 20 years on ("1850/1900"), fails.
std::optional<int> second_of_dual(int first, const Token& second) {
  if (second.kind != Kind::number) return std::nullopt;
  int year = second.value;
  if (second.digits < 3) {
    const int unit = second.digits == 1 ? 10 : 100;
    year = first - first % unit + second.value;
    if (year <= first) year += unit;
  }
  return year >= first && year - first <= kMaxEither ? std::optional<int>(year) : std::nullopt;
}

// "12.03.1851", "12/03/1851" (day first, or month first when the day shows it), "1851-03-12".
std::optional<Span> parse_numeric(Range range) {
  // Exactly number, separator, number, same separator, number, with the separator one of ". / -".
  if (range.size() != 5) return std::nullopt;
  const Token* t = range.begin;
  // A token that is no symbol has symbol 0, which the is_symbol tests below then reject.
  const char separator = t[1].symbol;
  if (t[0].kind != Kind::number || t[2].kind != Kind::number || t[4].kind != Kind::number) return std::nullopt;
  if (!is_symbol(t[1], separator) || !is_symbol(t[3], separator) || std::strchr("./-", separator) == nullptr) {
    return std::nullopt;
  }
  // A leading year of three or more digits is read year, month, day, and only with dashes.
  if (t[0].digits >= 3) return separator == '-' ? calendar_span(t[0].value, t[2].value, t[4].value) : std::nullopt;
  // Otherwise the year must come last with at least three digits. A zero day or month fails here,
  // because calendar_span would read it as the whole month or year.
  if (t[4].digits < 3 || t[0].value == 0 || t[2].value == 0) return std::nullopt;
  const int year = t[4].value;
  std::optional<Span> day_first = calendar_span(year, t[2].value, t[0].value);
  if (separator == '.') return day_first;
  std::optional<Span> month_first = calendar_span(year, t[0].value, t[2].value);
  // With slashes or dashes both orders are tried, and when both are valid the date spans both.
  // "03/04/1851" gives 4 Mar to 3 Apr 1851, and "12/25/1851" is only 25 Dec.
  if (day_first && month_first) return hull(*day_first, *month_first);
  return day_first ? day_first : month_first;
}

std::optional<Span> parse_simple(Range range) {
  if (range.empty()) return std::nullopt;
  if (std::optional<Span> numeric = parse_numeric(range)) return numeric;
  // Two dates joined by a dash ("1850-1860", "Jan 1700-1701") span both.
  for (const Token* t = range.begin; t != range.end; ++t) {
    // The first dash splits, recursively on both sides. The exception is a lone number of one or
    // two digits after it, which the loop below reads as a dual year: "1850-60" becomes 1850 to
    // 1860.
    if (!is_symbol(*t, '-')) continue;
    const Range right{t + 1, range.end};
    if (right.size() == 1 && t[1].kind == Kind::number && t[1].digits <= 2) break;  // a dual year
    const std::optional<Span> first = parse_simple({range.begin, t});
    const std::optional<Span> second = parse_simple(right);
    if (!first || !second) return std::nullopt;
    return hull(*first, *second);
  }
  int month = 0;
  int numbers[2] = {0, 0};
  int number_count = 0;
  int dual = 0;
  bool before_christ = false;
  const Token* last_number = nullptr;
  // Collects at most two numbers, one month and a BC mark. Any token it cannot place fails the
  // date.
  for (const Token* t = range.begin; t != range.end; ++t) {
    if (t->kind == Kind::number) {
      if (number_count == 2) return std::nullopt;
      numbers[number_count++] = t->value;
      last_number = t;
    } else if ((is_symbol(*t, '/') || is_symbol(*t, '-')) && last_number == t - 1 && t + 1 != range.end && dual == 0) {
      // A dual year needs a number just before the '/' or '-' and a token after it, and only one
      // is read per date. The second year token is skipped here.
      const std::optional<int> second = second_of_dual(last_number->value, t[1]);
      if (!second) return std::nullopt;
      dual = *second;
      ++t;
    } else if (is_word(*t, "bc") || is_word(*t, "bce") || is_word(*t, "vc") || is_word(*t, "vchr")) {
      // Words here have lost their dots, so "b.c.e" would be three words, not "bce".
      before_christ = true;
    } else if (is_word(*t, "ad") || is_word(*t, "ce") || is_word(*t, "of") || is_word(*t, "the") || is_symbol(*t, '.')) {
      // "3rd of March", "12. März 1850", "AD 800": nothing to read.
    } else if (int named = month_of(*t); named != 0 && month == 0) {
      // Only the first month word counts. A second one falls through to the branches below and
      // fails.
      month = named;
    } else if (t->kind == Kind::word && t->text.size() == 1 && t + 1 != range.end && t[1].kind == Kind::word &&
               t[1].text.size() == 1 && ((t->text == "b" && t[1].text == "c") || (t->text == "a" && t[1].text == "d"))) {
      // "b.c." is tokenized as the words "b" and "c", and "a.d." as "a" and "d".
      before_christ = before_christ || t->text == "b";  // "B.C.", "A.D."
      ++t;
    } else {
      return std::nullopt;
    }
  }
  // A date needs a year, and two numbers need a month between them: "12 1850" fails.
  if (number_count == 0 || (number_count == 2 && month == 0)) return std::nullopt;
  // "12 MAR" is a day without its year rather than March of the year 12.
  if (number_count == 1 && month != 0 && last_number->digits <= 2 && dual == 0) return std::nullopt;
  // The day is the first number whatever the month's place, so "3 mar 1850" and "mar 3 1850" both
  // give day 3, and the year is the last number.
  const int day = number_count == 2 ? numbers[0] : 0;
  int year = numbers[number_count - 1];
  if (number_count == 2 && day == 0) return std::nullopt;
  int last_year = dual != 0 ? dual : year;
  // BC years become astronomical: 44 BC gives year 1 - 44 = -43. There is no year 0 BC, and BC
  // with a dual year is refused.
  if (before_christ) {
    if (year == 0 || dual != 0) return std::nullopt;
    year = last_year = 1 - year;
  }
  const std::optional<Span> first = calendar_span(year, month, day);
  // 29 Feb of a dual year moves to 28 Feb in the later year: "29 feb 1704/05" spans 29 Feb 1704 to
  // 28 Feb 1705.
  const std::optional<Span> last = calendar_span(last_year, month, dual != 0 && day == 29 && month == 2 ? 28 : day);
  if (!first || !last) return std::nullopt;
  return hull(*first, *last);
}

// ---------------------------------------------------------------------------------------------
// Qualified dates, ranges and periods.

constexpr std::array<std::string_view, 13> kAbout = {"abt",   "about",  "ca",     "circa",    "c",      "approx", "approximately",
                                                      "around", "circ", "cca",  "omkring", "ungefähr", "vers"};
// Compared with tokens whose trailing dots are already dropped, so "est." and "cal." match as
// well.
constexpr std::array<std::string_view, 3> kEstimated = {"est", "estimated", "estim"};
constexpr std::array<std::string_view, 4> kCalculated = {"cal", "calc", "calculated", "calculating"};
constexpr std::array<std::string_view, 5> kBefore = {"bef", "before", "by", "vor", "avant"};
constexpr std::array<std::string_view, 4> kAfter = {"aft", "after", "nach", "après"};
constexpr std::array<std::string_view, 3> kBetween = {"bet", "between", "btw"};
constexpr std::array<std::string_view, 2> kFrom = {"from", "von"};
constexpr std::array<std::string_view, 3> kTo = {"to", "until", "bis"};

// Returns the first "and", "&", "und" or "et". It also returns the first dash when dash_too is set
// and the first "to", "until" or "bis" when to_words is set, whichever comes first.
const Token* find_separator(Range range, bool dash_too, bool to_words) {
  for (const Token* t = range.begin; t != range.end; ++t) {
    if (is_word(*t, "and") || is_symbol(*t, '&') || is_word(*t, "und") || is_word(*t, "et")) return t;
    if (dash_too && is_symbol(*t, '-')) return t;
    if (to_words && is_one_of(*t, kTo)) return t;
  }
  return nullptr;
}

std::optional<GedcomDate> parse_tokens(Range range) {
  GedcomDate date;
  // "INT 1850 (from estimated age)" is a date like any other once its text is gone.
  if (!range.empty() && is_word(*range.begin, "int")) ++range.begin;
  // Each trailing '?' marks the date approximate: "1850?" reads like "abt 1850".
  while (!range.empty() && is_symbol(range.end[-1], '?')) {
    date.approximate = true;
    --range.end;
  }
  enum class Shape { single, before, after, between, from, to } shape = Shape::single;
  bool shaped = false;
  // Leading qualifier words are consumed in any order and may repeat, but only one shape word is
  // allowed: "bef aft 1850" fails. About sets its qualifier only when none is set, while EST and
  // CAL override, and a shape below overrides them all.
  for (; !range.empty(); ++range.begin) {
    const Token& t = *range.begin;
    Shape next = Shape::single;
    if (is_symbol(t, '~') || is_one_of(t, kAbout) || is_word(t, "poss") || is_word(t, "prob") || is_word(t, "probably")) {
      date.approximate = true;
      if (date.qualifier == DateQualifier::none) date.qualifier = DateQualifier::about;
      continue;
    }
    if (is_one_of(t, kEstimated)) {
      date.approximate = true;
      date.qualifier = DateQualifier::estimated;
      continue;
    }
    if (is_one_of(t, kCalculated)) {
      date.approximate = true;
      date.qualifier = DateQualifier::calculated;
      continue;
    }
    if (is_symbol(t, '<') || is_one_of(t, kBefore)) {
      next = Shape::before;
    } else if (is_symbol(t, '>') || is_one_of(t, kAfter)) {
      next = Shape::after;
    } else if (is_one_of(t, kBetween)) {
      next = Shape::between;
    } else if (is_one_of(t, kFrom)) {
      next = Shape::from;
    } else if (is_one_of(t, kTo)) {
      next = Shape::to;
    } else {
      break;
    }
    if (shaped) return std::nullopt;
    shaped = true;
    shape = next;
  }
  Span span{};
  // "from 1850 to 1860" and "1850 and 1860" find a separator and become BET spans with no open
  // end, while "from 1850" alone keeps its FROM shape. BET needs "and" or a dash, while FROM and
  // plain dates also accept "to".
  if (shape == Shape::between || shape == Shape::from || shape == Shape::single) {
    const Token* separator = find_separator(range, shape == Shape::between, shape != Shape::between);
    if (shape == Shape::between && separator == nullptr) return std::nullopt;
    if (separator != nullptr && is_symbol(*separator, '-')) {
      // "BET 1850 - 1860": only a dash with dates on both sides separates.
      if (!parse_simple({range.begin, separator}) || !parse_simple({separator + 1, range.end})) separator = nullptr;
    }
    if (separator != nullptr) {
      const std::optional<Span> first = parse_simple({range.begin, separator});
      const std::optional<Span> second = parse_simple({separator + 1, range.end});
      if (!first || !second) return std::nullopt;
      span = hull(*first, *second);
      shape = Shape::between;
    }
  }
  if (shape != Shape::between) {
    const std::optional<Span> only = parse_simple(range);
    if (!only) return std::nullopt;
    span = *only;
  }
  date.earliest = span.earliest;
  date.latest = span.latest;
  date.anchor_earliest = span.earliest;
  date.anchor_latest = span.latest;
  // The anchors keep the written date while the open end reaches kOpenEndYears further. "bef 1867"
  // gets anchors 1 Jan to 31 Dec 1867 and earliest 1 Jan 1767. An approximate single date or range
  // gets the about qualifier if it had none.
  switch (shape) {
    case Shape::before:
    case Shape::to:
      date.earliest = shift_years(span.earliest, -kOpenEndYears);
      date.qualifier = shape == Shape::before ? DateQualifier::before : DateQualifier::to;
      break;
    case Shape::after:
    case Shape::from:
      date.latest = shift_years(span.latest, kOpenEndYears);
      date.qualifier = shape == Shape::after ? DateQualifier::after : DateQualifier::from;
      break;
    case Shape::single:
    case Shape::between:
      if (date.approximate && date.qualifier == DateQualifier::none) date.qualifier = DateQualifier::about;
      break;
  }
  return date;
}

// The text to read: lower case, without a calendar escape (only the Gregorian and Julian
// calendars are read) and without a trailing "(text)".
std::optional<std::string_view> prepare(std::string_view text, char (&buffer)[kMaxText]) {
  // Only ASCII capitals are lowered, and other bytes are copied as they are. Everything from the
  // first '(' on is ignored, so "(unknown)" leaves nothing and fails.
  std::size_t length = 0;
  for (char c : text) {
    if (c == '(') break;
    if (length == kMaxText) return std::nullopt;
    buffer[length++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view view(buffer, length);
  const std::size_t first = view.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  view.remove_prefix(first);
  // The escape has been lowered with the rest, so "@#DJULIAN@" is compared as "djulian". Any other
  // calendar fails the date, and so does an escape without its closing '@'.
  if (view.substr(0, 2) == "@#") {
    const std::size_t close = view.find('@', 2);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view calendar = view.substr(2, close - 2);
    if (calendar != "dgregorian" && calendar != "djulian") return std::nullopt;
    view.remove_prefix(close + 1);
  }
  return view;
}

}  // namespace

// Counts years from March, so that 29 Feb ends a year. It splits them into 400-year eras, with
// floor division so that negative astronomical years land in the right era. day_number(1970, 1, 1)
// is 0. The day is not checked, and callers pass valid ones.
std::int32_t day_number(int year, int month, int day) {
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(month > 2 ? month - 3 : month + 9) + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int32_t>(era * 146097 + static_cast<std::int64_t>(doe) - 719468);
}

// The day is clamped to the target month: 29 Feb 1848 shifted by 2 gives 28 Feb 1850.
std::int32_t shift_years(std::int32_t day, int years) {
  const Civil civil = civil_from_days(day);
  const int year = civil.year + years;
  return day_number(year, civil.month, std::min(civil.day, days_in_month(year, civil.month)));
}

std::optional<GedcomDate> parse_gedcom_date(std::string_view text) {
  char buffer[kMaxText];
  const std::optional<std::string_view> prepared = prepare(text, buffer);
  if (!prepared) return std::nullopt;
  Tokens tokens;
  if (!tokenize(*prepared, &tokens) || tokens.count == 0) return std::nullopt;
  // "1850 or 1851": either, so the span holds both.
  const Token* begin = tokens.items.data();
  // The tokens point into buffer, so every parse below must finish before this function returns.
  const Token* end = begin + tokens.count;
  std::optional<GedcomDate> result;
  // Each part between "or" words must parse on its own. An empty part, as in "1850 or", fails the
  // whole text.
  for (const Token* part = begin;;) {
    const Token* stop = std::find_if(part, end, [](const Token& t) { return is_word(t, "or"); });
    const std::optional<GedcomDate> date = parse_tokens({part, stop});
    if (!date) return std::nullopt;
    if (!result) {
      result = date;
    } else {
      // Parts with different qualifiers end with none, or about if any part was approximate. "abt
      // 1850 or 1851" is about 1850 to 1851.
      if (result->qualifier != date->qualifier) result->qualifier = DateQualifier::none;
      result->approximate = result->approximate || date->approximate;
      if (result->approximate && result->qualifier == DateQualifier::none) result->qualifier = DateQualifier::about;
      result->earliest = std::min(result->earliest, date->earliest);
      result->latest = std::max(result->latest, date->latest);
      result->anchor_earliest = std::min(result->anchor_earliest, date->anchor_earliest);
      result->anchor_latest = std::max(result->anchor_latest, date->anchor_latest);
    }
    if (stop == end) return result;
    part = stop + 1;
  }
}

// Counts the trailing digits. Width 11 with "ABT 3 Sep 1" has one digit and looks cut, and "ABT
// 1850" at width 8 has four and does not. A text shorter than the width, or ending in a letter,
// never looks cut.
bool date_looks_cut(std::string_view text, std::size_t width) {
  if (text.size() != width) return false;
  std::size_t digits = 0;
  while (digits < text.size() && text[text.size() - 1 - digits] >= '0' && text[text.size() - 1 - digits] <= '9') ++digits;
  return digits > 0 && digits < 4;
}

// "abt 1867" spans 1 Jan 1865 to 31 Dec 1869. A date that is not approximate keeps its days as
// written.
DaySpan matching_span(const GedcomDate& date) {
  if (!date.approximate) return {date.earliest, date.latest};
  return {shift_years(date.earliest, -kApproximateYears), shift_years(date.latest, kApproximateYears)};
}
