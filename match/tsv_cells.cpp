#include "match/tsv_cells.h"

std::string escape_cell(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

bool split_tsv_line(std::string_view line, std::vector<std::string>* cells) {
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
    *text += escape_cell(cells[i]);
  }
  *text += '\n';
}
