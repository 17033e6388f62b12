#include "match/rule_evidence.h"

Evidence given_names_agree(const char*, const char*) { return Evidence::undecided; }
Evidence places_agree(const char*, const char*) { return Evidence::undecided; }
