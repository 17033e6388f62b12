/*
 * Escapes backslash, tab, line feed and carriage return in cells as two-character sequences and
 * undoes them when splitting a line into cells; append_escaped does the escaping for single cells
 * and whole lines.
 */
#include "match/tsv_cells.h"

namespace {

void append_escaped(std::string* out, std::string_view text) {
  // Each pass copies the text before the next special character, writes its escape and drops both
  // from the view, so "a\tb" becomes a, backslash, t, b.
  for (std::size_t special = text.find_first_of("\\\t\n\r"); special != std::string_view::npos;
       special = text.find_first_of("\\\t\n\r")) {
    out->append(text.substr(0, special));
    switch (text[special]) {
      case '\\': *out += "\\\\"; break;
      case '\t': *out += "\\t"; break;
      case '\n': *out += "\\n"; break;
      default: *out += "\\r"; break;
    }
    text.remove_prefix(special + 1);
  }
  out->append(text);
}

}  // namespace

std::string escape_cell(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  append_escaped(&escaped, text);
  return escaped;
}

bool split_tsv_line(std::string_view line, std::vector<std::string>* cells) {
  // Starts with one empty cell, so an empty line gives one empty cell and "a" followed by a tab
  // gives "a" and "".
  cells->assign(1, std::string());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      cells->emplace_back();
    } else if (c != '\\') {
      cells->back() += c;
    } else {
      if (++i == line.size()) return false;
      switch (line[i]) {
        case '\\': cells->back() += '\\'; break;
        case 't': cells->back() += '\t'; break;
        case 'n': cells->back() += '\n'; break;
        case 'r': cells->back() += '\r'; break;
        default: return false;
      }
    }
  }
  return true;
}

void append_tsv_line(std::string* text, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) *text += '\t';
    append_escaped(text, cells[i]);
  }
  *text += '\n';
}
