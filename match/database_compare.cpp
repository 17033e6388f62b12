#include "match/database_compare.h"

#include <string>

#include "match/compare.h"
#include "match/person_index.h"

void compare_database_files(const char* report_path, const char* your_base, const char* their_base,
                            std::int16_t default_threshold) {
  const std::string their = their_base;
  SurnameIndex their_database((their + ".hsh").c_str(), 101, 8000);
  set_their_index(&their_database);
  compare_databases(report_path, (std::string(your_base) + ".STD").c_str(), (their + ".STD").c_str(),
                    default_threshold);
  set_their_index(nullptr);
}
