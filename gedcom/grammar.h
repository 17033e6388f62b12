// The grammar walker: what the converter extracts from a GEDCOM file is not built in but written
// in a grammar file (km.grm) of GEDCOM lines whose records are patterns.
//
// Each level-0 grammar record is a pattern for data records with the same level-0 tag. Below a
// pattern line come, one level down, more pattern lines (matched against the data line's
// children, by tag) and action lines: tag "-" (run on entering the matched data line, before
// its children are walked) or "+" (run on leaving it), with the action's name as the value:
//
//   0 INDI
//   1 - setVariables
//   1 NAME
//   2 - storeName
//   1 + writeRecord
//
// Visits are pattern-major: under one data line, every child matching the first pattern child is
// visited in data order, then every child matching the second, and so on. A data line whose tag
// is "*" stands in for any pattern that finds no line of its own. A pattern without a matching
// data line is error 302; an action name nobody registered is error 303.
//
// Results (of actions, and of the error handler) steer the walk: below 100 go on, 100-199 leave
// this record for the next, 200 and more stop the file, -1 ends the program.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gedlib/ged_node.h"

// Handler of a named grammar action: (data node, the action line's whole value) -> result.
using GrammarAction = std::int16_t (*)(GedNode* data, const char* action_text);

inline constexpr int kMaxGrammarActions = 64;
inline constexpr int kMaxActionName = 24;

// 0 registered; 2 the name is longer than 24 characters; 3 the table is full. The table lives
// for the whole run.
int grammar_register_action(const char* name, GrammarAction handler);

// The index of the first action whose name is the text's first word; the number of actions when
// there is none.
int grammar_find_action(const char* text);

// Empties the action table. The program never does (it registers once per conversion into the
// same table); tests start from an empty one.
void grammar_clear_actions();

// Reads the grammar file's records (with the current pool) under a root whose text is "grammar".
GedNode* grammar_load(std::FILE* grammar_file);

// Whether the grammar file holds at least one pattern: a record (read as grammar_load reads it)
// whose tag is not an action marker. A grammar without one would convert every file into nothing
// and call it done, so the converter asks first. Reads from the stream's position in a pool of
// its own and sets the stream back there; reader errors are reported as grammar_load reports them.
bool grammar_file_has_pattern(std::FILE* grammar_file);

// Walks every record of the data file against the grammar, each in a pool that is reset after
// it. Returns the last walk result when that was 100 or more, else the reader's last status.
std::int16_t grammar_process_file(std::FILE* grammar_file, std::FILE* data_file);

// Called by grammar_process_file after each record's walk, before the record's pool is emptied
// (null: nothing is called). Lets the caller release what its actions took for the record.
void grammar_set_record_done(void (*hook)());

// An action may let go of the data line it runs on (shrink gives back the pool of an attached
// record), but the walk still stands on that line until its "+" actions have run and its children
// have been walked. The release therefore runs once the walk has left the node, or at once when
// the walk is not inside it. A release asked for twice while the walk is inside runs once.
void grammar_release_when_left(GedNode* node, void (*release)(GedNode* node));
