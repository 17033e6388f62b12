// The compare of two person databases by their base paths, as both programs start it.
#pragma once

#include <cstdint>

#include "match/compare.h"

// Compares the database your_base (yourDB) with their_base (theirDB), whose persons are found
// through its surname index, into the report, and tells what it did in counts when given. Every
// failure is fatal (through the message sink).
void compare_database_files(const char* report_path, const char* your_base, const char* their_base,
                            std::int16_t default_threshold, CompareCounts* counts = nullptr);
