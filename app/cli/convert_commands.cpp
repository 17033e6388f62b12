// kinfold-cli convert your|their FILE.GED [--add|--new]
//                                  converts a GEDCOM file into that side's person database
// kinfold-cli match YOUR.GED THEIR.GED
//                                  the whole road: new databases for both sides, both
//                                  conversions, the compare, and the report on standard output
// Each conversion ends with its summary on standard error: the persons it wrote, its warnings
// (the first few listed, all of them in yourDB.log or theirDB.log).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_ui.h"
#include "app/database_files.h"
#include "gedcom/conversion.h"
#include "gedcom/database_conversion.h"
#include "gedlib/data_files.h"
#include "match/database_compare.h"

namespace {

constexpr int kFatalStatus = 255;

// The files a conversion (and a compare) reads beside the databases, or installed: a missing one
// is named before anything is written.
bool program_files_present(const char* command, std::initializer_list<const char*> names) {
  const char* missing = first_missing_file(names);
  if (missing == nullptr) return true;
  std::fprintf(stderr, "kinfold-cli %s: the file \"%s\" is not in the current directory (it ships in data/)\n",
               command, missing);
  return false;
}

// A conversion adds the file's submitter to `submit` in the current directory: a folder without
// one starts from a copy of the installed template, and the user is told where it came from.
bool submission_file_ready(const char* command) {
  std::string source;
  switch (provide_local_copy("submit", &source)) {
    case LocalCopy::copied:
      std::fprintf(stderr, "kinfold-cli %s: note: submit was not in the current directory: a copy of %s is put there\n",
                   command, source.c_str());
      return true;
    case LocalCopy::failed:
      std::fprintf(stderr, "kinfold-cli %s: cannot copy %s into the current directory: %s\n", command, source.c_str(),
                   std::strerror(errno));
      return false;
    case LocalCopy::present:
    case LocalCopy::unavailable:  // named by program_files_present
      break;
  }
  return true;
}

void print_summary(const char* gedcom_path, const ConversionSummary& summary) {
  for (const std::string& line : conversion_summary_lines(gedcom_path, summary, kSummaryWarnings)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

int run_convert_command(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (std::strcmp(argv[0], "your") != 0 && std::strcmp(argv[0], "their") != 0)) {
    return kUsageStatus;
  }
  const bool add = argc == 3 && std::strcmp(argv[2], "--add") == 0;
  const bool begin_new = argc == 3 && std::strcmp(argv[2], "--new") == 0;
  if (argc == 3 && !add && !begin_new) return kUsageStatus;
  const std::string base = std::string(argv[0]) + "DB";
  if (!program_files_present("convert", kConversionFiles)) return kFatalStatus;
  if (!regular_file_exists(argv[1])) {
    std::fprintf(stderr, "kinfold-cli convert: %s does not exist\n", argv[1]);
    return 1;
  }
  if (regular_file_exists(base + ".STD") && !add && !begin_new) {
    std::fprintf(stderr,
                 "kinfold-cli convert: %s.STD exists: give --add to add the file's persons to it, or --new to "
                 "begin a new database\n",
                 base.c_str());
    return 1;
  }
  if (!submission_file_ready("convert")) return kFatalStatus;
  CliEngineSession session("convert");
  const ConversionSummary summary = convert_into_database(argv[1], base.c_str(), begin_new);
  session.ui().finish();
  print_summary(argv[1], summary);
  std::printf("%s converted into %s.STD\n", argv[1], base.c_str());
  return 0;
}

int run_match_command(int argc, char** argv) {
  if (argc != 2) return kUsageStatus;
  if (!program_files_present("match", {"km.grm", "rules", "submit"})) return kFatalStatus;
  for (int i = 0; i < 2; ++i) {
    if (!regular_file_exists(argv[i])) {
      std::fprintf(stderr, "kinfold-cli match: %s does not exist\n", argv[i]);
      return 1;
    }
  }
  if (!submission_file_ready("match")) return kFatalStatus;
  {
    CliEngineSession session("match");
    const ConversionSummary yours = convert_into_database(argv[0], "yourDB", true);
    session.ui().finish();
    print_summary(argv[0], yours);
    const ConversionSummary theirs = convert_into_database(argv[1], "theirDB", true);
    session.ui().finish();
    print_summary(argv[1], theirs);
    compare_database_files("Out.STD", "yourDB", "theirDB", kDefaultThreshold);
    session.ui().finish();
  }
  std::FILE* report = std::fopen("Out.STD", "rb");
  if (report == nullptr) return 1;
  char chunk[8192];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, report)) > 0) std::fwrite(chunk, 1, got, stdout);
  std::fclose(report);
  return 0;
}
