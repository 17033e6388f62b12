// The evidence of every reported pair: the file Out.tsv, written beside the report Out.STD by the
// same compare and read back by the review and the exports.
//
// A first line naming the columns, then a pair a line in the report's order (tsv_cells.h):
//   score  decision  your_file  your_id  their_file  their_id  rules  your_person  their_person
// decision: "same", "unsure" or "undecided" (pair_decisions.h; "not-same" pairs are not
// reported). The files are the GEDCOM files' names (database_sources.h), the ids the persons' ids
// in them. rules: the rules that held, one a line, each as its line in the rules file, so their
// weights for and against. your_person, their_person: the person's whole .STD line without its
// CR LF, every field uncut (person_summary.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "match/pair_decisions.h"

struct PairEvidence {
  int score = 0;
  Decision decision = Decision::undecided;
  PairKey key;
  std::vector<std::string> rules;  // the rules that held, in the rules file's order
  std::string your_person;         // .STD lines
  std::string their_person;
};

// The evidence file that goes with a report: its name with ".tsv" for ".STD" (Out.STD: Out.tsv).
std::string evidence_path_for(const std::string& report_path);

std::string evidence_header_line();
std::string evidence_line(const PairEvidence& pair);

// Reads an evidence file; false with *error naming the file and the line when it is not one.
bool read_evidence_file(const std::string& path, std::vector<PairEvidence>* pairs, std::string* error);

// The weight of a rule as its line begins ("50:A.surname ...": 50); 0 when it has none.
int rule_weight(std::string_view rule);

// A person's fields by name, from its .STD line: the single fields first, then each marriage's
// and each child's that the line holds ("Spouse 2 surname", "Child 1 birth date").
std::vector<std::pair<std::string, std::string>> person_fields(std::string_view line);
// One field of a .STD line by its place (0: surname, 3: given name, 5: id, 7: birth date; see
// person_summary.h); "" when the line has fewer.
std::string person_field(std::string_view line, std::size_t place);
