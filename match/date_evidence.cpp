#include "match/rule_evidence.h"

Evidence dates_compatible(const char*, const char*) { return Evidence::undecided; }
Evidence dates_conflict(const char*, const char*) { return Evidence::undecided; }
Evidence dates_within_years(const char*, const char*, int) { return Evidence::undecided; }
