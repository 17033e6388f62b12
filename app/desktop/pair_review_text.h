// The review's rows as text, one character a column: a pair's row in the list of pairs, and the
// two persons of a pair side by side. Nothing here draws; the windows print these rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "match/pair_evidence.h"

// How a row is drawn. A field's row is marked by a character too, so that the verdict shows on a
// screen without colours.
enum class RowStyle { plain, heading, agree, conflict };
inline constexpr wchar_t kAgreeMark = L'=';
inline constexpr wchar_t kConflictMark = L'!';

struct ShownRow {
  std::wstring text;
  RowStyle style = RowStyle::plain;
};

// The text cut or filled with blanks to exactly that many columns.
std::wstring fitColumns(const std::wstring& text, std::size_t columns);

// The list of pairs, columns wide: its column headings, and a pair's row (score, decision, then
// each person's name and birth date).
std::wstring pairListHeading(std::size_t columns);
std::wstring pairListRow(const PairEvidence& pair, std::size_t columns);

// A pair side by side, columns wide: the column headings (each side's file), then a row for every
// field of either person (mark, label, your value, their value; a long value goes on in its column
// on the rows below), then the rules that held with their weights.
std::vector<ShownRow> pairDetailRows(const PairEvidence& pair, std::size_t columns);
