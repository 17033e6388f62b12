// Which of a person's names is the birth name.
//
// A GEDCOM record may hold several NAME lines: the name at birth, a married name, an alias. Most
// files put the married name last, so a field that takes "the last name" holds a woman's married
// surname, and the same woman filed under her birth name elsewhere is never compared with her.
// The birth name of a record is, by rank:
//   1. a NAME line typed as the name at birth ("2 TYPE birth", "2 TYPE maiden");
//   2. a NAME line without a type, or with one that says nothing against it;
//   3. a NAME line typed as a name taken later or beside it (married, aka, nickname, ...).
// Among lines of one rank the first in the file wins. A name that lacks the part a field takes
// (a NAME without slashes has no surname part, "/Smith/" no given part) is passed over for that
// part, so that each part comes from the best name that carries one: the setters never store an
// empty part either.
#pragma once

#include "gedlib/ged_node.h"

enum class NamePart { given, surname };

// True when the name line is the one its record's birth name is taken from for the part: the
// best-ranked line among the line's siblings of the same tag that carries the part. A line
// without a parent is its own record's only name.
bool is_birth_name_line(const GedNode* name_line, NamePart part);

// The rank of a name line (1 best, 3 worst), from its TYPE line (or _TYPE, as some programs
// write it).
int birth_name_rank(const GedNode* name_line);
