// Dates are stored in fields of a few bytes: "ABT 3 Sep 1571" in 11 bytes would be "ABT 3 Sep
// 1", a different year. A date that does not fit is written in the shortest standard form that
// still means at least as much for matching: its qualifier and years stay, the day and then the
// month go first. The forms, from the most to the least exact:
//   [Q ]D MON Y      [Q ]MON Y      [Q ]Y      [Q ]Y1-Y2
// where Q is ABT, EST, CAL, BEF, AFT, FROM or TO, MON the English three-letter month in capitals,
// Y a year ("Y BC" before Christ) and Y1-Y2 every day of both years and of the years between.
// Ranges and periods (BET x AND y, FROM x TO y) and dual years become the forms without Q that
// hold both ends. A form of exactly the field's width never ends in a number of fewer than four
// digits (that is how a cut date looks, and the rules do not trust it). A date with no form
// short enough ("abt. 1066 or 1094") is left out. A text that is no date is cut as any text,
// but never inside a number; when what is left would read as a date it is left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string fit_gedcom_date(std::string_view value, std::size_t width);
