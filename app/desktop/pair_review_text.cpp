/*
 * Turns review data into wide-character rows of an exact width, for the list window and for the
 * side-by-side window. personColumns splits whatever a row has left between the two persons, with
 * a blank before each, and fitColumns pads or cuts each piece, so every row comes out exactly
 * columns wide. In the side-by-side rows, a long value is wrapped into several lines and extra
 * rows carry those lines under the same label. Verdicts become a mark and a RowStyle, and the
 * rules that held are listed last with signed weights.
 */
#include "app/desktop/pair_review_text.h"

#include <algorithm>
#include <string_view>

#include "app/desktop/display_text.h"
#include "app/desktop/text_wrap.h"
#include "match/pair_review.h"

namespace {

constexpr std::size_t kBirthDatePlace = 7;   // of a .STD line (person_summary.h)
constexpr std::size_t kScoreColumns = 5;
constexpr std::size_t kDecisionColumns = 8;  // "Not same"
constexpr std::size_t kDateColumns = 11;     // a .STD line's date field
constexpr std::size_t kMostLabelColumns = 20;

// The two person columns of a row that has used `used` columns, a blank before each.
struct PersonColumns {
  std::size_t yours;
  std::size_t theirs;
};

PersonColumns personColumns(std::size_t columns, std::size_t used) {
  // Two blanks are reserved, and a row too narrow for them gets 0. The odd column goes to theirs:
  // with 81 columns and 14 used, rest is 65, so yours gets 32 and theirs gets 33.
  const std::size_t rest = columns > used + 2 ? columns - used - 2 : 0;
  return {rest / 2, rest - rest / 2};
}

// A person in the list: the name, then the birth date in a column of its own when there is room.
std::wstring personCell(const std::wstring& name, const std::wstring& date, std::size_t columns) {
  // Below 15 columns only the name is shown. Otherwise, with 32 columns, the name gets 20, then
  // one blank, then 11 for the date.
  if (columns < kDateColumns + 4) return fitColumns(name, columns);
  return fitColumns(name, columns - kDateColumns - 1) + L' ' + fitColumns(date, kDateColumns);
}

std::wstring rightAligned(const std::wstring& text, std::size_t columns) {
  // Text that is too long keeps its first characters rather than its last.
  if (text.size() >= columns) return text.substr(0, columns);
  return std::wstring(columns - text.size(), L' ') + text;
}

std::vector<std::wstring> wrappedLines(const std::string& value, std::size_t columns) {
  std::vector<std::wstring> lines;
  // A zero width gives an empty string. The loop below always adds at least one line, so every
  // field gets at least one row.
  const std::string wrapped = columns > 0 ? wrapText(value, columns) : std::string{};
  std::size_t start = 0;
  while (true) {
    const std::size_t end = wrapped.find('\n', start);
    // When end is npos, the count is so large that substr takes the rest of the text.
    lines.push_back(displayText(std::string_view{wrapped}.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

wchar_t markOf(FieldVerdict verdict) {
  switch (verdict) {
    case FieldVerdict::agree: return kAgreeMark;
    case FieldVerdict::conflict: return kConflictMark;
    case FieldVerdict::neither: break;
  }
  return L' ';
}

RowStyle styleOf(FieldVerdict verdict) {
  switch (verdict) {
    case FieldVerdict::agree: return RowStyle::agree;
    case FieldVerdict::conflict: return RowStyle::conflict;
    case FieldVerdict::neither: break;
  }
  return RowStyle::plain;
}

// A rule as the rules file has it, "40:A.surname B.surname s=", as its weight with a sign and its
// test.
std::wstring ruleRow(const std::string& rule, std::size_t columns) {
  const std::size_t colon = rule.find(':');
  const std::string test = colon == std::string::npos ? rule : rule.substr(colon + 1);
  // A weight of 40 becomes "+40", right-aligned in 6 columns; a negative weight keeps the minus
  // from to_string, and 0 gets no sign.
  const int weight = rule_weight(rule);
  const std::string sign = weight > 0 ? "+" : "";
  return fitColumns(rightAligned(displayText(sign + std::to_string(weight)), 6) + L"  " + displayText(test), columns);
}

}  // namespace

std::wstring fitColumns(const std::wstring& text, std::size_t columns) {
  // Cuts the text to the column count, then pads it with blanks up to that count.
  std::wstring fitted = text.substr(0, columns);
  fitted.resize(columns, L' ');
  return fitted;
}

std::wstring pairListHeading(std::size_t columns) {
  // The person columns share what is left after score, a blank and the decision; the blank that
  // follows the decision is one of the two reserved by personColumns.
  const PersonColumns people = personColumns(columns, kScoreColumns + 1 + kDecisionColumns);
  return fitColumns(L"Score Decision " + personCell(L"Your person", L"Born", people.yours) + L' ' +
                        personCell(L"Their person", L"Born", people.theirs),
                    columns);
}

std::wstring pairListRow(const PairEvidence& pair, std::size_t columns) {
  const PersonColumns people = personColumns(columns, kScoreColumns + 1 + kDecisionColumns);
  const std::wstring yours = personCell(displayText(person_name(pair.your_person)),
                                        displayText(person_field(pair.your_person, kBirthDatePlace)), people.yours);
  const std::wstring theirs = personCell(displayText(person_name(pair.their_person)),
                                         displayText(person_field(pair.their_person, kBirthDatePlace)), people.theirs);
  return fitColumns(rightAligned(std::to_wstring(pair.score), kScoreColumns) + L' ' +
                        fitColumns(displayText(decision_label(pair.decision)), kDecisionColumns) + L' ' + yours + L' ' +
                        theirs,
                    columns);
}

std::vector<ShownRow> pairDetailRows(const PairEvidence& pair, std::size_t columns) {
  const std::vector<SideBySideRow> fields = side_by_side(pair);
  // The label column is at least as wide as the heading word "Field" and at most kMostLabelColumns
  // wide, so one long label cannot squeeze out the values.
  std::size_t label_columns = 5;  // "Field"
  for (const SideBySideRow& field : fields) label_columns = std::max(label_columns, displayText(field.label).size());
  label_columns = std::min(label_columns, kMostLabelColumns);
  // The 2 covers the mark and the blank after it.
  const PersonColumns people = personColumns(columns, 2 + label_columns);

  std::vector<ShownRow> rows;
  const auto add = [&](const std::wstring& mark_and_label, const std::wstring& your, const std::wstring& their,
                       RowStyle style) {
    // Only your value is padded to its column here; fitColumns on the whole row pads or cuts their
    // value.
    rows.push_back({fitColumns(mark_and_label + L' ' + fitColumns(your, people.yours) + L' ' + their, columns), style});
  };
  add(L"  " + fitColumns(L"Field", label_columns), displayText("Yours: " + pair.key.your_file),
      displayText("Theirs: " + pair.key.their_file), RowStyle::heading);
  for (const SideBySideRow& field : fields) {
    const std::vector<std::wstring> your = wrappedLines(field.your, people.yours);
    const std::vector<std::wstring> their = wrappedLines(field.their, people.theirs);
    // A field takes as many rows as its longer side; the shorter side is filled with blanks.
    const std::size_t lines = std::max(your.size(), their.size());
    for (std::size_t line = 0; line < lines; ++line) {
      // Only the first row of a field shows its mark and label; the rows after it are indented by
      // the same width.
      const std::wstring mark_and_label = line == 0 ? std::wstring{markOf(field.verdict), L' '} +
                                                          fitColumns(displayText(field.label), label_columns)
                                                    : std::wstring(2 + label_columns, L' ');
      add(mark_and_label, line < your.size() ? your[line] : L"", line < their.size() ? their[line] : L"",
          styleOf(field.verdict));
    }
  }
  // A blank row separates the fields from the rules.
  rows.push_back({std::wstring(columns, L' '), RowStyle::plain});
  rows.push_back({fitColumns(pair.rules.empty() ? L"No rule held" : L"Rules that held (weight, test)", columns),
                  RowStyle::heading});
  for (const std::string& rule : pair.rules) rows.push_back({ruleRow(rule, columns), RowStyle::plain});
  return rows;
}
