// The conversion of one GEDCOM file into a person database.
//
// The driver builds the cross-reference index over the file, registers the extraction actions
// (the 32 of the original grammar, then the ones added beside them, such as birthName) and lets
// the grammar walker run the grammar `km.grm` (current directory) over every record. The actions
// fill one PersonSummary field by field from the lines the grammar runs them on, follow
// pointers to the records of families, parents, spouses and children (read on demand through
// the index and hung into the tree while the grammar walks them), and writeRecord appends each
// finished person as a line of the .STD file and indexes it under its surname's code.
//
// Every file converted gets exactly one new submitter number before its first person is written:
// the driver stores the file's submitter record (the one the header points to, else the first
// one) in `submit` first, or a minimal one naming the file when it has none.
#pragma once

#include <cstdint>

#include "gedlib/ged_node.h"

class ConversionWarnings;
class SurnameIndex;

// Converts the GEDCOM file into the database: lines appended to summary_path (opened "ab"),
// indexed in index; returns how many persons it wrote. Every failure is fatal (the program's
// error handler is installed first). The warnings of the walk through the file go to warnings
// (when given), each naming the file and its line; they never stop the conversion.
std::uint64_t gedcom_to_database(const char* gedcom_path, const char* summary_path, SurnameIndex* index,
                                 ConversionWarnings* warnings = nullptr);

// A km.grm without a single pattern (empty, say) is refused with a fatal message naming it;
// gedcom_to_database checks first, and a caller that clears a database checks before clearing.
void refuse_grammar_without_pattern();

// Installs the program's library error handler (gedcom_error_handler).
void install_gedcom_error_handler();

// The field setters, for the actions and their tests: the value as it stands; the given part (the
// value up to its first "/"); the surname part (between its first and second "/"). Each stores
// at most width bytes, never cutting a UTF-8 character, and an empty source leaves the field as
// it was.
void set_from_value(char* field, int width, const char* value);
void set_from_given_part(char* field, int width, const char* value);
void set_from_surname_part(char* field, int width, const char* value);
