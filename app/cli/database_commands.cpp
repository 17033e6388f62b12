// kinfold-cli reindex your|their   rebuilds a database's .hsh and .SRT files from its .STD file
// kinfold-cli check your|their     checks that a database's index reaches every person, once
// kinfold-cli compare [--threshold N] [--format tsv|csv|json|html] [--output FILE]
//                                  compares yourDB.STD with theirDB.STD into Out.STD and Out.tsv,
//                                  as the desktop's "Start Compare" does, and exports the pairs

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_ui.h"
#include "app/cli/review_commands.h"
#include "app/database_files.h"
#include "app/database_messages.h"
#include "match/database_compare.h"
#include "match/person_database.h"

int run_reindex_command(int argc, char** argv) {
  if (argc != 1 || (std::strcmp(argv[0], "your") != 0 && std::strcmp(argv[0], "their") != 0)) {
    return kUsageStatus;
  }
  // "your" or "their" becomes the base name yourDB or theirDB, from which the .STD, .hsh and .SRT
  // paths are built.
  const std::string base = std::string(argv[0]) + "DB";
  const std::string std_path = base + ".STD";
  // The missing .STD is reported, with status 1, before a CliEngineSession exists, so no handler
  // or progress line is involved.
  if (!regular_file_exists(std_path)) {
    std::fprintf(stderr, "kinfold-cli reindex: %s does not exist\n", std_path.c_str());
    return 1;
  }
  CliEngineSession session("reindex");
  const long persons = reindex_database(DatabaseFiles(base));
  // finish clears any progress line first, so the result is printed on a line of its own.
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
  bool exporting = false;
  ExportFormat format = ExportFormat::tsv;
  const char* output = nullptr;
  // Options come in pairs, flag then value: "--threshold 150 --format csv" reads i = 0 and i = 2,
  // a flag left without a value is a usage error, and a repeated flag keeps its last value.
  for (int i = 0; i < argc; i += 2) {
    if (i + 1 >= argc) return kUsageStatus;
    const char* value = argv[i + 1];
    if (std::strcmp(argv[i], "--threshold") == 0) {
      char* end = nullptr;
      const long number = std::strtol(value, &end, 10);
      // Rejects an empty value, trailing characters ("20x") and anything outside int16_t, so
      // "40000" is a usage error rather than a wrapped threshold; strtol's clamped overflow values
      // fail the same range test.
      if (*value == '\0' || *end != '\0' || number < -32768 || number > 32767) return kUsageStatus;
      threshold = static_cast<std::int16_t>(number);
    } else if (std::strcmp(argv[i], "--format") == 0) {
      if (!parse_export_format(value, &format)) return kUsageStatus;
      exporting = true;
    } else if (std::strcmp(argv[i], "--output") == 0 && *value != '\0') {
      output = value;
    } else {
      return kUsageStatus;
    }
  }
  // --output only names where the export goes, so without --format it is a usage error.
  if (output != nullptr && !exporting) return kUsageStatus;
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
  // The pairs exported to standard output keep it to themselves.
  std::FILE* said = exporting && output == nullptr ? stderr : stdout;
  std::fprintf(said, "Out.STD written: %llu pairs scored", static_cast<unsigned long long>(counts.pairs_scored));
  // The part count is mentioned only when theirDB was split into more than one part.
  if (counts.their_parts > 1) std::fprintf(said, ", their database held in %d parts", counts.their_parts);
  std::fprintf(said, "\n");
  // The compare's own status is 0; with --format the export's result becomes the exit status.
  return exporting ? export_last_pairs(format, output) : 0;
}
