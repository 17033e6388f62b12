// The library's numbered error reports.
//
// Every failure inside the GEDCOM library is reported as a number through ged_error, which hands
// it to the one installed handler. Numbers come in classes of one hundred: below 100 memory,
// 100-199 input/output, 200-299 bad GEDCOM, 300-399 GEDPROC (walking records), 400-499 GEDHASH
// (tables and files). The table below is the complete set; a number is never reused. Numbers
// 500-599 are warnings, which have a handler of their own (ged_warning.h).
//
// A number alone does not tell a user what to mend, so a report may carry a context: the file
// concerned and the system's reason (errno). The handler reads it while it runs and turns
// number and context into words such as "cannot open rules: No such file or directory".
//
// A handler's result tells the grammar walker how to go on: below 100 go on, 100-199 abandon the
// record being walked, 200 and above stop walking the file. Every other caller ignores it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

struct GedNode;

// For each number: what failed, as words that read on into the file's path ("cannot open"
// + " rules"), and what stands there instead when no path is known ("" for a condition that
// concerns no file).
//
//  no.  name                what failed                                                     without a path
#define GED_ERROR_TABLE(X)                                                                                         \
  X(1,   POOL_CORRUPT,       "the bookkeeping of a memory pool is damaged",                  "")                   \
  X(2,   POOL_CREATE,        "out of memory for a new memory pool",                          "")                   \
  X(3,   POOL_GROW,          "out of memory for a further memory pool block",                "")                   \
  X(100, READ_LEVEL,         "cannot read the level number of a line in",                    "the GEDCOM file")    \
  X(101, READ_SKIP,          "cannot read on to the next level number in",                   "the GEDCOM file")    \
  X(102, READ_LEVEL_DIGITS,  "cannot read the digits of a level number in",                  "the GEDCOM file")    \
  X(103, READ_AFTER_LEVEL,   "cannot read behind a level number in",                         "the GEDCOM file")    \
  X(104, READ_BLANKS,        "cannot read the blanks behind a level number in",              "the GEDCOM file")    \
  X(105, READ_XREF,          "cannot read a cross-reference id in",                          "the GEDCOM file")    \
  X(107, READ_LINE,          "cannot read the rest of a line in",                            "the GEDCOM file")    \
  X(108, READ_RESTORE,       "cannot go back to the start of the next line in",              "the GEDCOM file")    \
  X(109, WRITE_LINE,         "cannot write",                                                 "an output file")     \
  X(201, XREF_CHARACTER,     "a control or non-ASCII character in a cross-reference id",     "")                   \
  X(202, XREF_TOO_LONG,      "a cross-reference id that is too long",                        "")                   \
  X(203, TAG_CHARACTER,      "a control or non-ASCII character in a tag",                    "")                   \
  X(204, TAG_TOO_LONG,       "a tag of 32 characters or more",                               "")                   \
  X(205, XREF_UNCLOSED,      "a cross-reference id without its closing \"@\"",               "")                   \
  X(206, LEVEL_EXPECTED,     "a line that does not begin with a level number",               "")                   \
  X(302, NO_PATTERN_MATCH,   "no grammar pattern matches a line",                            "")                   \
  X(303, UNKNOWN_ACTION,     "the grammar names an action that does not exist",              "")                   \
  X(304, RECORD_UNREADABLE,  "cannot read a record",                                         "")                   \
  X(401, SEEK,               "cannot seek in",                                               "a table file")       \
  X(402, READ,               "cannot read",                                                  "a table file")       \
  X(403, BAD_MARKER,         "a damaged bucket chain in",                                    "a table file")       \
  X(404, INDEX_CREATE,       "cannot make the cross-reference index of",                     "the GEDCOM file")    \
  X(405, INDEX_ID_TOO_LONG,  "a cross-reference id too long to index in",                    "the GEDCOM file")    \
  X(406, INDEX_DUPLICATE,    "a cross-reference id defined twice in",                        "the GEDCOM file")    \
  X(408, WRITE,              "cannot write",                                                 "a table file")       \
  X(409, OPEN,               "cannot open",                                                  "a table file")       \
  X(410, FOPEN,              "cannot open",                                                  "a file")             \
  X(412, VOLUME_OPEN,        "cannot open the next volume",                                  "of the GEDCOM file") \
  X(413, POINTER_UNRESOLVED, "a pointer to a record that cannot be found in",                "the GEDCOM file")    \
  X(415, REMOVE,             "cannot remove",                                                "a table file")       \
  X(416, CLOSE,              "cannot close",                                                 "a table file")       \
  X(417, ATTACH,             "no path or no open mode given for the GEDCOM file to index",   "")

enum GedErrorNumber : std::int16_t {
#define GED_ERROR_ENUM(number, name, what_failed, without_path) GED_ERR_##name = number,
  GED_ERROR_TABLE(GED_ERROR_ENUM)
#undef GED_ERROR_ENUM
};

// What failed, for a number; null for a number the library never raises.
const char* ged_error_condition(int number);

// What a report says beyond its number. Every part is optional.
struct GedErrorContext {
  const char* path = nullptr;    // the file concerned
  int system_error = 0;          // errno of the failed call; 0 when the system gave no reason
  const char* detail = nullptr;  // what is wrong, where the system has nothing to say
};

// The words of a report, written into `text` (at most `size` bytes, terminated):
// "<what failed> <path or stand-in>[: <system reason>][: <detail>]", for example
// "cannot open rules: No such file or directory" or "a damaged bucket chain in a table file".
// Empty for a number the library never raises.
void ged_error_words(std::int16_t number, const GedErrorContext& context, char* text, std::size_t size);

using GedErrorHandler = std::int16_t (*)(std::int16_t number, GedNode* node);

// Installs the library's one error handler; null brings back the default handler.
void ged_set_error_handler(GedErrorHandler handler);

// Reports an error to the installed handler and returns its result. Without a handler the
// default one prints the number's class line (and the node's text, if any) on standard error
// and the result is 1. The report carries no context.
std::int16_t ged_error(std::int16_t number, GedNode* node);

// Reports a failed operation on a file: the handler finds path and reason in the context. Pass
// errno as it was right after the failing call; 0 when the failure is none of the system's
// (a file that ends too early, say).
std::int16_t ged_error_at(std::int16_t number, const char* path, int system_error = errno);

// Reports an error with a node and a context of its own (a line of a file, say).
std::int16_t ged_error_with(std::int16_t number, GedNode* node, const GedErrorContext& context);

// How many reports have been made since the program began: whether an operation reported
// anything is told by the count before and after it.
std::uint64_t ged_error_reports();

// The context of the report being made: empty outside a handler and for reports made through
// ged_error. Reporting leaves errno as it was, so a caller can still pass it on.
const GedErrorContext& ged_error_context();

// What ged_error does when no handler is installed: prints the number's class line on standard
// error, the node's text (if any) on a "LINE: " line, and the words of the report on a
// "DETAIL: " line; returns 1. A handler that only wants to watch the reports (count them, say)
// hands each one on to it.
std::int16_t ged_default_error_handler(std::int16_t number, GedNode* node);

// The program's handler: turns every error into a fatal message on the message sink, except the
// expected conditions 301, 302 and 413 (and numbers of 500 and above, which post nothing). The
// message is "GEDCOM ERROR:  <class> Error Number <n>: <words>", followed by the line concerned
// where that identifies the fault and, while a place is set, by the place in parentheses.
std::int16_t gedcom_error_handler(std::int16_t number, GedNode* node);

// Where the work stands (a file and its line, say), written into `text` (at most `size` bytes,
// terminated) for the program handler's fatal messages.
using GedErrorPlace = void (*)(char* text, std::size_t size);

// Sets the place the program handler adds to its messages; null adds none.
void ged_set_error_place(GedErrorPlace place);
