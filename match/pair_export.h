// The reviewed pairs for other tools: tab- or comma-separated values, JSON, or one self-contained
// HTML page with the pairs side by side.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "match/pair_evidence.h"

enum class ExportFormat { tsv, csv, json, html };

// "tsv", "csv", "json", "html".
bool parse_export_format(std::string_view name, ExportFormat* format);

// The pairs in the format:
//   tsv   as the evidence file Out.tsv (pair_evidence.h);
//   csv   RFC 4180 (CR LF, quoted where needed): score, decision, the files and ids, the rules that
//         held (one a line in their cell), each person's single fields by name and its whole line;
//   json  an array of pairs: score, decision, rules (weight and text), and for each person its
//         file, id, fields by name and whole line; bytes that are not UTF-8 become U+FFFD;
//   html  a page that needs nothing else: the pairs in a table sortable by score or name, each
//         opening to both persons side by side, agreeing and conflicting fields marked.
std::string export_pairs(const std::vector<PairEvidence>& pairs, ExportFormat format);
