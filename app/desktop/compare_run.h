// The engine's two jobs inside the desktop, each in a child process (engine_process.h), so that a
// failure ends the job, not the desktop: its text is shown in an error box and the user goes on.
//
// A conversion takes no input until it ends. A compare gives the desktop a turn of its event loop
// several times a second, so the user can read help, use the menus and move windows while it
// runs; what would close or reopen the compare's files (the databases, the report, the rules,
// the working directory) waits until it is done.
#pragma once

#include <final/final.h>

#include <cstdint>
#include <string>

enum class ConversionOutcome {
  failed,          // the user has been shown why
  converted,
  warnings_shown,  // converted, and the user asked to read its warnings: their viewer is in front
};

// Converts the GEDCOM file into the database with the base path (yourDB, theirDB), adding to it
// or, with begin_new, replacing it, with the "GEDCOM To DataBase" window on the desktop. After a
// conversion that met warnings, a box sums them up and offers to show them all.
ConversionOutcome run_conversion(const std::string& gedcom_path, const std::string& base, bool begin_new);

// Compares the two databases into the report with the "Searching For A Match" window on the
// desktop, then shows the report in a viewer window and, over it, the review of its pairs (when
// it has any); a failure is shown in an error box instead
// (false). Viewers still open on an earlier report are closed first: the compare rewrites the
// file under them.
bool compare_run(const std::string& your_base, const std::string& their_base, const std::string& report_path,
                 std::int16_t threshold);

bool compare_is_running();

// While a compare runs: tells the user that the command has to wait, and returns true. Otherwise
// returns false at once.
bool refuse_while_comparing(finalcut::FWidget* parent);

inline constexpr const char kCompareRunningText[] = "The compare is still running: please wait until it is done.";
