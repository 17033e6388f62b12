// The compare of two person databases by their base paths, as both programs start it.
#pragma once

#include <cstdint>
#include <string>

#include "match/compare.h"
#include "match/person_database.h"

// The decisions file of the databases in the folder of these files.
std::string decisions_path_beside(const DatabaseFiles& files);

// Compares the database your_base (yourDB) with their_base (theirDB), whose persons are found
// through its surname index, into the report, and tells what it did in counts when given. The
// evidence of the pairs goes beside the report (evidence_path_for: Out.tsv), and the decisions
// beside your database apply. Both files are replaced together, when the compare is complete.
// Every failure is fatal (through the message sink).
void compare_database_files(const char* report_path, const char* your_base, const char* their_base,
                            std::int16_t default_threshold, CompareCounts* counts = nullptr);
