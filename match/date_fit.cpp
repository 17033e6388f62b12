#include "match/date_fit.h"

#include <cstdio>
#include <optional>

#include "match/gedcom_date.h"

namespace {

struct Civil {
  int year, month, day;
};

// The day a day number names (day numbers only grow with the date, so a search is exact).
Civil civil_of(std::int32_t day) {
  int year = 1970 + static_cast<int>(day / 366);
  while (day_number(year + 1, 1, 1) <= day) ++year;
  while (day_number(year, 1, 1) > day) --year;
  int month = 12;
  while (day_number(year, month, 1) > day) --month;
  return {year, month, static_cast<int>(day - day_number(year, month, 1)) + 1};
}

std::string year_text(int year) {
  char text[16];
  if (year >= 1) {
    std::snprintf(text, sizeof text, "%d", year);
  } else {
    std::snprintf(text, sizeof text, "%d BC", 1 - year);
  }
  return text;
}

const char* qualifier_text(DateQualifier qualifier) {
  switch (qualifier) {
    case DateQualifier::none: return "";
    case DateQualifier::about: return "ABT ";
    case DateQualifier::estimated: return "EST ";
    case DateQualifier::calculated: return "CAL ";
    case DateQualifier::before: return "BEF ";
    case DateQualifier::after: return "AFT ";
    case DateQualifier::from: return "FROM ";
    case DateQualifier::to: return "TO ";
  }
  return "";
}

bool is_open_ended(DateQualifier qualifier) {
  return qualifier == DateQualifier::before || qualifier == DateQualifier::after || qualifier == DateQualifier::from ||
         qualifier == DateQualifier::to;
}

// Whether the shorter text means at least what the date does: every day the date allows, the
// shorter one allows too, as written and as the rules widen it.
bool holds(std::string_view shorter, const GedcomDate& date) {
  const std::optional<GedcomDate> again = parse_gedcom_date(shorter);
  if (!again || again->earliest > date.earliest || again->latest < date.latest) return false;
  const DaySpan wide = matching_span(date);
  const DaySpan wide_again = matching_span(*again);
  return wide_again.earliest <= wide.earliest && wide_again.latest >= wide.latest;
}

std::optional<std::string> compact_form(const GedcomDate& date, std::size_t width) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const bool open = is_open_ended(date.qualifier);
  if (open && date.approximate) return std::nullopt;  // "by abt. 1850" has no short form
  const Civil first = civil_of(open ? date.anchor_earliest : date.earliest);
  const Civil last = civil_of(open ? date.anchor_latest : date.latest);
  const std::string prefix = qualifier_text(date.qualifier);
  const std::string month = first.month == last.month ? kMonths[first.month - 1] : "";
  std::string forms[4];
  if (first.year == last.year && first.month == last.month && first.day == last.day) {
    forms[0] = prefix + std::to_string(first.day) + " " + month + " " + year_text(first.year);
  }
  if (first.year == last.year && first.month == last.month) forms[1] = prefix + month + " " + year_text(first.year);
  if (first.year == last.year) forms[2] = prefix + year_text(first.year);
  forms[3] = prefix + year_text(first.year) + "-" + year_text(last.year);
  for (const std::string& form : forms) {
    if (!form.empty() && form.size() <= width && !date_looks_cut(form, width) && holds(form, date)) return form;
  }
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first bytes of a text that is no date, as many as fit, never ending inside a number or a
// UTF-8 character, without the blanks the cut leaves at its end.
std::string cut(std::string_view value, std::size_t width) {
  std::size_t take = width;
  while (take > 0 && (static_cast<unsigned char>(value[take]) & 0xC0) == 0x80) --take;
  if (is_digit(value[take])) {
    while (take > 0 && is_digit(value[take - 1])) --take;
  }
  while (take > 0 && (value[take - 1] == ' ' || value[take - 1] == '\t')) --take;
  return std::string(value.substr(0, take));
}

}  // namespace

std::string fit_gedcom_date(std::string_view value, std::size_t width) {
  if (value.size() <= width) return std::string(value);
  if (const std::optional<GedcomDate> date = parse_gedcom_date(value)) {
    // A date without a form short enough is better missing than cut into another date.
    return compact_form(*date, width).value_or(std::string());
  }
  std::string text = cut(value, width);
  if (parse_gedcom_date(text)) return {};
  return text;
}
