/*
 * Checks the functions that lay out pair evidence as fixed-width wide-string rows. fitColumns()
 * pads or cuts text to a column count, and the list heading and row functions build columns of
 * matching widths. pairDetailRows() gives a heading, side-by-side field rows marked and styled as
 * agreeing, conflicting or plain, and the rules that held. mullerPair() supplies fields that
 * agree, conflict or are too long for their column.
 */
#include "app/desktop/pair_review_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PairEvidence mullerPair() {
  PairEvidence pair;
  pair.score = 245;
  pair.decision = Decision::not_same;
  pair.key = {"mueller-weber.ged", "I1", "mueller-maier.ged", "P1"};
  // The number before the colon is the rule's weight, shown with its sign as +40 and -30.
  pair.rules = {"40:A.surname B.surname s=", "-30:A.birthDate B.birthDate d!"};
  pair.your_person = "Müller|0|0|Johann Georg|1|I1|M|3 MAR 1851|Linz, Oberösterreich, Austria|";
  pair.their_person = "Mueller|0|0|Johann|2|P1|F|1869|Linz|";
  return pair;
}

// The detail row whose text begins with the mark and label.
const ShownRow* rowStarting(const std::vector<ShownRow>& rows, const std::wstring& start) {
  for (const ShownRow& row : rows) {
    if (row.text.starts_with(start)) return &row;
  }
  return nullptr;
}

TEST(PairReviewText, FitColumnsCutsOrFillsToTheWidth) {
  const struct {
    const wchar_t* text;
    std::size_t columns;
    const wchar_t* fitted;
  } cases[] = {
      {L"Müller", 8, L"Müller  "},
      {L"Müller", 3, L"Mül"},
      {L"", 2, L"  "},
      {L"abc", 0, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fitted, fitColumns(c.text, c.columns)) << c.text;
}

TEST(PairReviewText, AListRowHoldsScoreDecisionAndBothPersonsInTheHeadingsColumns) {
  // 77 columns: score 5, decision 8, then 30 and 31 for the persons (a name, a blank and the
  // 11 columns of a birth date), a blank before each.
  EXPECT_EQ(L"Score Decision Your person        Born        Their person        Born       ",
            pairListHeading(77));
  // Width 5 + 1 + 8 + 1 + 30 + 1 + 31 = 77. The 30 person columns hold an 18-column name, a blank
  // and 11 for the date, so "Johann Georg Müller" is cut to "Johann Georg Mülle".
  EXPECT_EQ(L"  245 Not same Johann Georg Mülle 3 MAR 1851  Johann Mueller      1869       ",
            pairListRow(mullerPair(), 77));
}

TEST(PairReviewText, SideBySideMarksAgreeingAndConflictingFieldsAndListsTheRulesWithWeights) {
  const std::size_t columns = 77;
  const std::vector<ShownRow> rows = pairDetailRows(mullerPair(), columns);
  // Every detail row is fitted to exactly the requested width.
  for (const ShownRow& row : rows) EXPECT_EQ(columns, row.text.size());

  // Marks, labels of 16 columns ("Father's surname"), then 28 and 29 for the values.
  EXPECT_EQ(L"  Field            Yours: mueller-weber.ged     Theirs: mueller-maier.ged    ", rows[0].text);
  EXPECT_EQ(RowStyle::heading, rows[0].style);
  const struct {
    const wchar_t* start;
    RowStyle style;
  } expected[] = {
      {L"= Surname          Müller                       Mueller ", RowStyle::agree},
      {L"! Sex              M                            F ", RowStyle::conflict},
      {L"! Birth date       3 MAR 1851                   1869 ", RowStyle::conflict},
      {L"  Id               I1                           P1 ", RowStyle::plain},
      {L"  Death date                                       ", RowStyle::plain},
  };
  for (const auto& e : expected) {
    const ShownRow* row = rowStarting(rows, e.start);
    ASSERT_NE(nullptr, row) << testing::PrintToString(std::wstring{e.start});
    EXPECT_EQ(e.style, row->style) << testing::PrintToString(std::wstring{e.start});
  }
  // A value longer than its column goes on below, under itself, in the row's style.
  const ShownRow* place = rowStarting(rows, L"= Birth place      Linz, Oberösterreich,        Linz ");
  ASSERT_NE(nullptr, place);
  const ShownRow& more = *(place + 1);
  EXPECT_EQ(std::wstring(19, L' ') + fitColumns(L"Austria", 58), more.text);
  EXPECT_EQ(RowStyle::agree, more.style);

  ASSERT_GE(rows.size(), 3u);
  // The last three rows are the rules title and one row per rule, in the pair's order.
  EXPECT_EQ(fitColumns(L"Rules that held (weight, test)", columns), rows[rows.size() - 3].text);
  EXPECT_EQ(fitColumns(L"   +40  A.surname B.surname s=", columns), rows[rows.size() - 2].text);
  EXPECT_EQ(fitColumns(L"   -30  A.birthDate B.birthDate d!", columns), rows[rows.size() - 1].text);
}

}  // namespace
