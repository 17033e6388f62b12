// The compare of two person databases by their base paths, as both programs start it.
#pragma once

#include <cstdint>

// Compares the database your_base (yourDB) with their_base (theirDB), whose persons are found
// through its surname index, into the report. Every failure is fatal (through the message sink).
void compare_database_files(const char* report_path, const char* your_base, const char* their_base,
                            std::int16_t default_threshold);
