// One line of a GEDCOM record tree. The library's error reports may carry a node (the line
// where the fault was found), so the record lives here, below the reader that builds trees.
#pragma once

#include <cstdint>

struct GedNode {
  char* text;              // the line without its level: optional "@id@", tag, optional value
  GedNode* parent;         // null for a record's root
  GedNode* first_child;
  GedNode* next_sibling;   // siblings in file order
  std::int16_t text_length;
};
