// The library's numbered error reports.
//
// Every failure inside the GEDCOM library is reported as a number through ged_error, which hands
// it to the one installed handler. Numbers come in classes of one hundred: below 100 memory,
// 100-199 input/output, 200-299 bad GEDCOM, 300-399 GEDPROC (walking records), 400-499 GEDHASH
// (tables and files). The table below is the complete set; a number is never reused.
//
// A handler's result tells the grammar walker how to go on: below 100 go on, 100-199 abandon the
// record being walked, 200 and above stop walking the file. Every other caller ignores it.
#pragma once

#include <cstddef>
#include <cstdint>

struct GedNode;

//        number  name                  condition
#define GED_ERROR_TABLE(X)                                                                    \
  X(1,   POOL_CORRUPT,        "a pool block's bookkeeping is inconsistent")                    \
  X(2,   POOL_CREATE,         "no memory for a new pool")                                      \
  X(3,   POOL_GROW,           "no memory for a further pool block")                            \
  X(100, READ_LEVEL,          "the GEDCOM stream is in error where a level number is read")    \
  X(101, READ_SKIP,           "stream error after skipping to the level number")               \
  X(102, READ_LEVEL_DIGITS,   "stream error while reading the level digits")                   \
  X(103, READ_AFTER_LEVEL,    "stream error at the first character behind the level")          \
  X(104, READ_BLANKS,         "stream error while skipping blanks behind the level")           \
  X(105, READ_XREF,           "stream error behind the \"@\" that opens a cross-reference id") \
  X(107, READ_LINE,           "stream error while reading the rest of the line")               \
  X(108, READ_RESTORE,        "stream error after setting the stream back to the next line")   \
  X(109, WRITE_LINE,          "stream error after writing a GEDCOM line")                      \
  X(201, XREF_CHARACTER,      "a character below 32 or above 127 inside a cross-reference id") \
  X(202, XREF_TOO_LONG,       "a cross-reference id that is too long")                         \
  X(203, TAG_CHARACTER,       "a character below 32 or above 127 inside a tag")                \
  X(204, TAG_TOO_LONG,        "a tag of 32 characters or more")                                \
  X(205, XREF_UNCLOSED,       "the line ends inside a cross-reference id")                     \
  X(206, LEVEL_EXPECTED,      "an unexpected character where a level number should begin")     \
  X(302, NO_PATTERN_MATCH,    "no data line matches a grammar pattern")                        \
  X(303, UNKNOWN_ACTION,      "a grammar action marker names an unregistered action")          \
  X(304, RECORD_UNREADABLE,   "a record could not be read")                                    \
  X(401, SEEK,                "a seek on a table file failed")                                 \
  X(402, READ,                "a read failed, or a table file's header could not be read")     \
  X(403, BAD_MARKER,          "a table bucket holds an entry with a bad marker")               \
  X(404, INDEX_CREATE,        "the cross-reference index could not be created")                \
  X(405, INDEX_ID_TOO_LONG,   "a cross-reference id too long for the index")                   \
  X(406, INDEX_DUPLICATE,     "a cross-reference id could not be stored in the index")         \
  X(408, WRITE,               "a write failed, or a table file's header could not be written") \
  X(409, OPEN,                "a table file could not be opened or created")                   \
  X(410, FOPEN,               "a file could not be opened")                                    \
  X(412, VOLUME_OPEN,         "a volume of a multi-volume GEDCOM file could not be opened")    \
  X(413, POINTER_UNRESOLVED,  "a pointer names a record that cannot be found or read")         \
  X(415, REMOVE,              "a table file could not be removed")                             \
  X(416, CLOSE,               "closing a table file failed")                                   \
  X(417, ATTACH,              "the data file's path or open mode is missing")

enum GedErrorNumber : std::int16_t {
#define GED_ERROR_ENUM(number, name, condition) GED_ERR_##name = number,
  GED_ERROR_TABLE(GED_ERROR_ENUM)
#undef GED_ERROR_ENUM
};

// What a number means, for diagnostics; null for a number the library never raises.
const char* ged_error_condition(int number);

using GedErrorHandler = std::int16_t (*)(std::int16_t number, GedNode* node);

// Installs the library's one error handler; null brings back the default handler.
void ged_set_error_handler(GedErrorHandler handler);

// Reports an error to the installed handler and returns its result. Without a handler the
// default one prints the number's class line (and the node's text, if any) on standard error
// and the result is 1.
std::int16_t ged_error(std::int16_t number, GedNode* node);

// What ged_error does when no handler is installed: prints the number's class line (and the
// node's text, if any) on standard error and returns 1. A handler that only wants to watch the
// reports (count them, say) hands each one on to it.
std::int16_t ged_default_error_handler(std::int16_t number, GedNode* node);

// The program's handler: turns every error into a fatal message on the message sink, except the
// expected conditions 301, 302 and 413 (and numbers of 500 and above, which post nothing).
// While a place is set, the message ends with it in parentheses.
std::int16_t gedcom_error_handler(std::int16_t number, GedNode* node);

// Where the work stands (a file and its line, say), written into `text` (at most `size` bytes,
// terminated) for the program handler's fatal messages.
using GedErrorPlace = void (*)(char* text, std::size_t size);

// Sets the place the program handler adds to its messages; null adds none.
void ged_set_error_place(GedErrorPlace place);
