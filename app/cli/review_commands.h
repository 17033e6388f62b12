// What kinfold-cli does with the pairs of the last compare (Out.tsv).
#pragma once

#include "match/pair_export.h"

// Writes the pairs of the last compare in the format to the file (standard output when null);
// the process's exit status.
int export_last_pairs(ExportFormat format, const char* output);
