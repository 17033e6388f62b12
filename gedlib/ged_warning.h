// The library's numbered warnings: something in a file was wrong, the library read past it in a
// way it can name, and the work goes on.
//
// Warnings stand beside the errors of ged_error.h (numbers 500-599, never used for an error) and
// go to a handler of their own: a warning never reaches the error handler, so it can neither stop
// a walk nor end the program. Whoever runs the work decides what to do with them (count them,
// list them, write them to a log).
//
// The reader that raises a warning about a line of a file sets ged_error_offset() (record_reader.h)
// for the length of the report, as it does for its errors, so that a handler can name the line.
#pragma once

#include <cstddef>
#include <cstdint>

struct GedNode;

//  no.  name                what was read past, and how
#define GED_WARNING_TABLE(X) \
  X(501, LINE_WITHOUT_LEVEL, "a line without a level number, read as a continuation of the line before") \
  X(502, CHARSET_FALLBACK,   "text not in a character set the header names, read as UTF-8 where it is, else as code page 1252")

enum GedWarningNumber : std::int16_t {
#define GED_WARNING_ENUM(number, name, words) GED_WARN_##name = number,
  GED_WARNING_TABLE(GED_WARNING_ENUM)
#undef GED_WARNING_ENUM
};

// What a warning says, for a number; null for a number the library never raises.
const char* ged_warning_words(int number);

// node: the line concerned, where there is one (its text as the reader kept it).
using GedWarningHandler = void (*)(std::int16_t number, const GedNode* node);

// Installs the one warning handler; null brings back the default handler.
void ged_set_warning_handler(GedWarningHandler handler);

// Reports a warning to the installed handler.
void ged_warning(std::int16_t number, const GedNode* node);

// What ged_warning does without a handler: "GEDCOM WARNING:  Warning Number N: <words>" on
// standard error, and the node's text (if any) on a "LINE: " line.
void ged_default_warning_handler(std::int16_t number, const GedNode* node);
