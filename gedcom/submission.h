// The submission file `submit`: the submitters of every GEDCOM file ever converted.
//
// `submit` (in the current directory) is a GEDCOM file that ships with the program. At byte 534
// it holds the last submitter number handed out, in decimal digits followed by blanks; its last
// line is the trailer ("0 TRLR"). Each conversion's submitter record is appended in front of the
// trailer under the id "@S<number>@", and the number becomes the current submitter number, which
// every person line written after it carries (submitterNo), so that a line can be traced back to
// the file it came from.
#pragma once

#include <cstdint>

#include "gedlib/ged_node.h"

// Where the counter stands in `submit`, and how many of its bytes are read.
inline constexpr long kSubmitCounterOffset = 534;
inline constexpr int kSubmitCounterWidth = 7;

// The most digits a submitter number has.
inline constexpr int kSubmitterDigits = 6;

// Advances the counter in `submit` (up by one, or down with count_down nonzero) and returns the
// new number as decimal text in buffer (room for kSubmitterDigits + 1 bytes). Every failure is
// fatal: "Error in opening submit file.", "Error in reading submit file.", "Error in writing to
// submit file.", or a counter that would need a seventh digit.
char* next_submitter_number(char* buffer, int count_down);

// The submission file the actions read and write: `submit`, or (path not null) a staged copy of
// it while a conversion is under way, so that a conversion that does not complete spends no
// submitter number.
void set_submission_path(const char* path);
const char* submission_path();

// The current submitter number ("" before the first submitter record of the run).
const char* current_submitter_number();

// The grammar action for a submitter record (the data node is its root): a new number, the
// record appended to `submit` under its new id, and the number made current. Returns 99.
std::int16_t storeSubm(GedNode* data, const char* action_text);
