// kinfold-cli reindex your|their   rebuilds a database's .hsh and .SRT files from its .STD file
// kinfold-cli check your|their     checks that a database's index reaches every person, once
// kinfold-cli compare [--threshold N]
//                                  compares yourDB.STD with theirDB.STD into Out.STD, as the
//                                  desktop's "Start Compare" does

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_ui.h"
#include "app/database_files.h"
#include "app/database_messages.h"
#include "match/database_compare.h"
#include "match/person_database.h"

int run_reindex_command(int argc, char** argv) {
  if (argc != 1 || (std::strcmp(argv[0], "your") != 0 && std::strcmp(argv[0], "their") != 0)) {
    return kUsageStatus;
  }
  const std::string base = std::string(argv[0]) + "DB";
  const std::string std_path = base + ".STD";
  if (!regular_file_exists(std_path)) {
    std::fprintf(stderr, "kinfold-cli reindex: %s does not exist\n", std_path.c_str());
    return 1;
  }
  CliEngineSession session("reindex");
  const long persons = reindex_database(DatabaseFiles(base));
  session.ui().finish();
  std::printf("%s: %ld persons indexed in %s.hsh and %s.SRT\n", std_path.c_str(), persons, base.c_str(), base.c_str());
  return 0;
}

int run_check_command(int argc, char** argv) {
  if (argc != 1 || (std::strcmp(argv[0], "your") != 0 && std::strcmp(argv[0], "their") != 0)) {
    return kUsageStatus;
  }
  const std::string base = std::string(argv[0]) + "DB";
  CliEngineSession session("check");
  const long persons = check_database(DatabaseFiles(base));
  session.ui().finish();
  std::printf("%s: %ld persons, each reached through %s.hsh and %s.SRT\n", base.c_str(), persons, base.c_str(),
              base.c_str());
  return 0;
}

int run_compare_command(int argc, char** argv) {
  std::int16_t threshold = kDefaultThreshold;
  if (argc == 2 && std::strcmp(argv[0], "--threshold") == 0) {
    char* end = nullptr;
    const long value = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || value < -32768 || value > 32767) return kUsageStatus;
    threshold = static_cast<std::int16_t>(value);
  } else if (argc != 0) {
    return kUsageStatus;
  }
  if (!regular_file_exists("yourDB.STD")) {
    std::fprintf(stderr, "%s\n", kYourDatabaseMissing);
    return 1;
  }
  if (!regular_file_exists("theirDB.STD")) {
    std::fprintf(stderr, "%s\n", kTheirDatabaseMissing);
    return 1;
  }
  CliEngineSession session("compare");
  CompareCounts counts;
  compare_database_files("Out.STD", "yourDB", "theirDB", threshold, &counts);
  session.ui().finish();
  std::printf("Out.STD written: %llu pairs scored", static_cast<unsigned long long>(counts.pairs_scored));
  if (counts.their_parts > 1) std::printf(", their database held in %d parts", counts.their_parts);
  std::printf("\n");
  return 0;
}
