// A compare inside the desktop. The compare hands the desktop one pending event per candidate
// it scores, so the user can read help, use the menus and move windows while it runs; what
// would close or reopen the compare's files (the databases, the report, the rules, the working
// directory) waits until it is done.
#pragma once

#include <final/final.h>

#include <cstdint>
#include <string>

// Compares the two databases into the report with the "Searching For A Match" window on the
// desktop, then shows the report in a viewer window. Viewers still open on an earlier report are
// closed first: the compare rewrites the file under them.
void compare_run(const std::string& your_std, const std::string& their_std, const std::string& report_path,
                 std::int16_t threshold);

bool compare_is_running();

// While a compare runs: tells the user that the command has to wait, and returns true. Otherwise
// returns false at once.
bool refuse_while_comparing(finalcut::FWidget* parent);

inline constexpr const char kCompareRunningText[] = "The compare is still running: please wait until it is done.";
