/*
 * Turns a list of evidence pairs into text in one of four formats, chosen in export_pairs. The
 * tab-separated form reuses the evidence file's own line writers. The CSV and JSON forms take each
 * person's .STD line apart with person_fields and escape every value for their format. The HTML
 * form builds one page whose rows carry data attributes for its embedded sorting script, and whose
 * opened rows use side_by_side to mark each field.
 */
#include "match/pair_export.h"

#include <cstdio>

#include "match/pair_review.h"

namespace {

// The single fields of a person, as person_fields gives them first.
constexpr std::size_t kSingleFields = 14;

// A field's label as a column name: "Father's surname" is fathers_surname.
std::string column_name(const std::string& side, const std::string& label) {
  // The side comes first, each space becomes '_', apostrophes drop and only ASCII capitals are
  // lowered: "your" and "Father's surname" give "your_fathers_surname".
  std::string name = side + "_";
  for (const char c : label) {
    if (c == ' ') {
      name += '_';
    } else if (c != '\'') {
      name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  return name;
}

// The same newline-joined text as the evidence file's rules cell.
std::string joined_rules(const PairEvidence& pair) {
  std::string rules;
  for (const std::string& rule : pair.rules) rules += (rules.empty() ? "" : "\n") + rule;
  return rules;
}

std::string csv_cell(const std::string& text) {
  // Quoted only when the text holds a comma, quote, CR or LF, with each quote doubled inside: a"b
  // becomes "a""b", and a multi-line rules cell stays one cell.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void append_csv_row(std::string* out, const std::vector<std::string>& cells) {
  // Cells joined by commas, and each row ended by CR LF.
  for (std::size_t i = 0; i < cells.size(); ++i) *out += (i > 0 ? "," : "") + csv_cell(cells[i]);
  *out += "\r\n";
}

std::string export_csv(const std::vector<PairEvidence>& pairs) {
  std::vector<std::string> header = {"score", "decision", "your_file", "your_id", "their_file", "their_id", "rules"};
  // Labels taken from an empty line: with no fields both counts read 0, so only the fourteen
  // single labels come back, in the order person_fields gives for every line.
  const auto labels = person_fields("");
  for (const std::string side : {"your", "their"}) {
    // Each side gets 13 named columns (Id is left out, since your_id and their_id hold it) plus
    // the whole line, so a row has 7 + 2 × 14 = 35 cells.
    for (std::size_t i = 0; i < kSingleFields; ++i) {
      if (labels[i].first != "Id") header.push_back(column_name(side, labels[i].first));  // beside the file
    }
    header.push_back(side + "_person");
  }
  std::string out;
  append_csv_row(&out, header);
  for (const PairEvidence& pair : pairs) {
    std::vector<std::string> row = {std::to_string(pair.score), decision_token(pair.decision), pair.key.your_file,
                                    pair.key.your_id, pair.key.their_file, pair.key.their_id, joined_rules(pair)};
    for (const std::string* line : {&pair.your_person, &pair.their_person}) {
      const auto fields = person_fields(*line);
      // person_fields always returns its fourteen single fields first, so these indexes exist even
      // for an empty line, and the values line up with the header's labels.
      for (std::size_t i = 0; i < kSingleFields; ++i) {
        if (fields[i].first != "Id") row.push_back(fields[i].second);
      }
      row.push_back(*line);
    }
    append_csv_row(&out, row);
  }
  return out;
}

// The length of the UTF-8 character that begins the text, or 0 when it does not begin with one.
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // The lead byte gives the length: below 0x80 one byte, C2..DF two, E0..EF three, F0..F4 four;
  // C0, C1, F5..FF and a stray continuation byte 80..BF start nothing.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  // A character cut short by the end of the text counts as invalid.
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    // Each following byte must be a continuation byte, of the form 10xxxxxx.
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms and surrogates are not characters.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF0 && byte(1) < 0x90) ||
      (lead == 0xF4 && byte(1) >= 0x90)) {
    return 0;
  }
  return length;
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_length(text.substr(i));
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      // Any other character is copied whole, its bytes unchanged.
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

// The person as an object: file, id, a "fields" object keyed by person_fields' labels (distinct,
// since entries carry their numbers), and the uncut line.
void append_json_person(std::string* out, const std::string& file, const std::string& id, const std::string& line) {
  *out += "{\"file\": " + json_string(file) + ", \"id\": " + json_string(id) + ", \"fields\": {";
  bool first = true;
  for (const auto& [label, value] : person_fields(line)) {
    *out += (first ? "" : ", ") + json_string(label) + ": " + json_string(value);
    first = false;
  }
  *out += "}, \"line\": " + json_string(line) + "}";
}

std::string export_json(const std::vector<PairEvidence>& pairs) {
  std::string out = "[";
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const PairEvidence& pair = pairs[p];
    // Each pair opens on its own line, indented two spaces, with a comma before every pair but the
    // first.
    out += p == 0 ? "\n  " : ",\n  ";
    out += "{\"score\": " + std::to_string(pair.score) + ", \"decision\": " + json_string(decision_token(pair.decision)) +
           ", \"rules\": [";
    for (std::size_t r = 0; r < pair.rules.size(); ++r) {
      // Each rule is given as its weight, read from the start of its text by rule_weight, beside
      // the text itself.
      out += (r == 0 ? "" : ", ") + std::string("{\"weight\": ") + std::to_string(rule_weight(pair.rules[r])) +
             ", \"rule\": " + json_string(pair.rules[r]) + "}";
    }
    out += "],\n   \"your\": ";
    append_json_person(&out, pair.key.your_file, pair.key.your_id, pair.your_person);
    out += ",\n   \"their\": ";
    append_json_person(&out, pair.key.their_file, pair.key.their_id, pair.their_person);
    out += "}";
  }
  // No pairs give "[]"; otherwise the closing bracket goes on its own line.
  out += pairs.empty() ? "]\n" : "\n]\n";
  return out;
}

// Escapes the five characters that are special in HTML text and in double-quoted attribute values,
// so it serves the data-name attribute as well as the cells.
std::string html_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// These class names match the page's tr.agree and tr.conflict styles; "neither" has no style and
// stays uncoloured.
const char* verdict_class(FieldVerdict verdict) {
  switch (verdict) {
    case FieldVerdict::agree: return "agree";
    case FieldVerdict::conflict: return "conflict";
    case FieldVerdict::neither: break;
  }
  return "neither";
}

// Shows given name then surname, with the birth date, file and id below in small text.
std::string person_cell(const std::string& line, const std::string& file, const std::string& id) {
  return html_text(person_field(line, 3) + " " + person_field(line, 0)) + "<br><small>" +
         html_text(person_field(line, 7)) + " &middot; " + html_text(file) + " " + html_text(id) + "</small>";
}

// The page's fixed head: its style, heading and table header. The sortable columns name, in
// data-key, the row attributes data-score and data-name that the script sorts on.
constexpr const char* kHtmlHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Kinfold: pairs found</title>
<style>
body { font-family: sans-serif; margin: 1em 2em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
th.sort { cursor: pointer; text-decoration: underline; }
td.score { text-align: right; }
tr.agree td { background: #dff0d8; }
tr.conflict td { background: #f8d7da; }
table.fields { margin: 0.5em 0; }
</style>
</head>
<body>
<h1>Kinfold: pairs found</h1>
<p>Green rows agree, red rows conflict. Click "Score" or "Your person" to sort.</p>
<table id="pairs">
<thead><tr><th class="sort" data-key="score">Score</th><th>Decision</th><th class="sort" data-key="name">Your person</th><th>Their person</th><th>Evidence</th></tr></thead>
<tbody>
)";

// A click reorders the body rows, numerically for score and by localeCompare for name. The first
// click on a column sorts descending, and each later click on it flips the order.
constexpr const char* kHtmlTail = R"(</tbody>
</table>
<script>
document.querySelectorAll("th.sort").forEach(function (th) {
  th.addEventListener("click", function () {
    var key = th.dataset.key, body = document.querySelector("#pairs tbody");
    var rows = Array.prototype.slice.call(body.rows);
    var down = th.dataset.down !== "1";
    th.dataset.down = down ? "1" : "0";
    rows.sort(function (a, b) {
      var x = a.dataset[key], y = b.dataset[key];
      var order = key === "score" ? Number(x) - Number(y) : x.localeCompare(y);
      return down ? -order : order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  });
});
</script>
</body>
</html>
)";

std::string export_html(const std::vector<PairEvidence>& pairs) {
  std::string out = kHtmlHead;
  for (const PairEvidence& pair : pairs) {
    // The sort key is "Surname, Given", so sorting by name goes by surname first, while the cell
    // shows the given name first.
    const std::string name = person_field(pair.your_person, 0) + ", " + person_field(pair.your_person, 3);
    out += "<tr class=\"pair\" data-score=\"" + std::to_string(pair.score) + "\" data-name=\"" + html_text(name) +
           "\"><td class=\"score\">" + std::to_string(pair.score) + "</td><td>" +
           html_text(decision_label(pair.decision)) + "</td><td>" +
           person_cell(pair.your_person, pair.key.your_file, pair.key.your_id) + "</td><td>" +
           person_cell(pair.their_person, pair.key.their_file, pair.key.their_id) +
           "</td><td><details><summary>side by side</summary>\n<table class=\"fields\"><tr><th>Field</th><th>" +
           html_text(pair.key.your_file) + "</th><th>" + html_text(pair.key.their_file) + "</th></tr>\n";
    // One row per side_by_side row, coloured by its verdict.
    for (const SideBySideRow& row : side_by_side(pair)) {
      out += "<tr class=\"" + std::string(verdict_class(row.verdict)) + "\"><td>" + html_text(row.label) + "</td><td>" +
             html_text(row.your) + "</td><td>" + html_text(row.their) + "</td></tr>\n";
    }
    out += "</table>\n<table class=\"fields\"><tr><th>Weight</th><th>Rule that held</th></tr>\n";
    for (const std::string& rule : pair.rules) {
      out += "<tr><td class=\"score\">" + std::to_string(rule_weight(rule)) + "</td><td>" + html_text(rule) +
             "</td></tr>\n";
    }
    out += "</table></details></td></tr>\n";
  }
  return out + kHtmlTail;
}

}  // namespace

// Only an exact, case-sensitive name matches; on false, *format is left as it was.
bool parse_export_format(std::string_view name, ExportFormat* format) {
  constexpr std::pair<std::string_view, ExportFormat> kFormats[] = {
      {"tsv", ExportFormat::tsv}, {"csv", ExportFormat::csv}, {"json", ExportFormat::json}, {"html", ExportFormat::html}};
  for (const auto& [known, value] : kFormats) {
    if (name == known) {
      *format = value;
      return true;
    }
  }
  return false;
}

std::string export_pairs(const std::vector<PairEvidence>& pairs, ExportFormat format) {
  switch (format) {
    // The same text as the evidence file a compare writes: the header, then a line per pair.
    case ExportFormat::tsv: {
      std::string out = evidence_header_line();
      for (const PairEvidence& pair : pairs) out += evidence_line(pair);
      return out;
    }
    case ExportFormat::csv: return export_csv(pairs);
    case ExportFormat::json: return export_json(pairs);
    case ExportFormat::html: return export_html(pairs);
  }
  // Reached only for a value outside the four, and gives empty text.
  return {};
}
