// kinfold-cli reindex your|their   rebuilds a database's .hsh and .SRT files from its .STD file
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
#include "match/person_index.h"
#include "gedlib/ged_file.h"
#include "match/person_summary.h"

namespace {


// Skips the line end (and stray NUL bytes) in front of the next line: false at the end of the file.
bool at_next_line(std::FILE* file) {
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) return false;
    if (c != '\r' && c != '\n' && c != '\0') {
      std::ungetc(c, file);
      return true;
    }
  }
}

}  // namespace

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
  std::FILE* lines = ged_fopen(std_path.c_str(), "rb");
  std::remove((base + ".hsh").c_str());
  std::remove((base + ".SRT").c_str());
  SurnameIndex index((base + ".hsh").c_str(), kDatabaseBuckets, kDatabaseMemoryLimit);

  // Each line is indexed at the offset where it begins, under its surname, in file order: as the
  // conversion indexed it when it wrote the line.
  PersonSummary summary{};
  SummaryCounts counts{};
  SummarySelection selection{};
  long persons = 0;
  while (at_next_line(lines)) {
    const long offset = std::ftell(lines);
    if (!read_summary_line(lines, &summary, &counts, SummaryReadMode::Sequential, &selection)) break;
    surname_index_add(&index, static_cast<std::int32_t>(offset), summary.surname);
    ++persons;
  }
  std::fclose(lines);
  std::printf("%s: %ld persons indexed in %s.hsh and %s.SRT\n", std_path.c_str(), persons, base.c_str(), base.c_str());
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
  if (!regular_file_exists("theirDB.hsh")) {
    std::fputs("kinfold-cli compare: theirDB.hsh does not exist, so no person of theirs can be found by "
               "surname ('kinfold-cli reindex their' builds it)\n",
               stderr);
  }
  CliEngineSession session("compare");
  compare_database_files("Out.STD", "yourDB", "theirDB", threshold);
  session.ui().finish();
  std::printf("Out.STD written\n");
  return 0;
}
