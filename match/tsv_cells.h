// Tab-separated files that programs read back: Out.tsv and decisions.tsv.
//
// A line holds cells joined by tabs and ends in a line feed. Within a cell a backslash, tab, line
// feed and carriage return are written as \\, \t, \n and \r, so any text survives the round trip
// and a cell can hold a list of lines (the rules that fired, one a line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string escape_cell(std::string_view text);

// The cells of a line (without its line feed), unescaped. False for a backslash before anything
// but \, t, n or r, or at the end: such a line was not written by us.
bool split_tsv_line(std::string_view line, std::vector<std::string>* cells);

// Appends the cells to text as one line, each escaped, with its line feed.
void append_tsv_line(std::string* text, const std::vector<std::string>& cells);
