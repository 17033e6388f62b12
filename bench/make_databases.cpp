// bench_make_databases DIR PERSONS [OVERLAP [RULES]]
//
// Writes the pair of person databases the compare benchmark runs on into DIR (made if missing):
// yourDB.STD/.hsh/.SRT and theirDB.STD/.hsh/.SRT with PERSONS persons each, OVERLAP (default
// 0.1) being the share of their persons that re-enter persons of yours. DIR/rules is a copy of
// RULES when it is given (with the given-names file beside it, if there is one), else a default
// rules file. Then `kinfold-cli compare` run in DIR
// compares them, and the output tells how many pairs the compare will score.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/std_generator.h"
#include "gedlib/ged_error.h"

namespace {

int usage() {
  std::fputs("usage: bench_make_databases DIR PERSONS [OVERLAP [RULES]]\n"
             "  PERSONS  persons in each database (1 or more)\n"
             "  OVERLAP  share of their persons that re-enter yours, 0 to 1 (default 0.1)\n"
             "  RULES    rules file copied to DIR/rules (default: one is written)\n",
             stderr);
  return 2;
}

bool parse_count(const char* text, std::size_t* count) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || value == 0) return false;
  *count = static_cast<std::size_t>(value);
  return true;
}

bool parse_share(const char* text, double* share) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*text == '\0' || *end != '\0' || !(value >= 0.0 && value <= 1.0)) return false;
  *share = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) return usage();
  DatabasePairOptions options;
  if (!parse_count(argv[2], &options.persons)) return usage();
  if (argc >= 4 && !parse_share(argv[3], &options.overlap)) return usage();

  namespace fs = std::filesystem;
  std::error_code error;
  // The rules path is made absolute before the change of directory below.
  const fs::path rules = argc == 5 ? fs::absolute(argv[4], error) : fs::path();
  fs::create_directories(argv[1], error);
  if (error || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "bench_make_databases: cannot use directory %s\n", argv[1]);
    return 1;
  }

  // The databases are written from inside DIR: a table file's name must fit the 120 bytes the
  // index records it in, which a long DIR would not leave room for.
  ged_set_error_handler(gedcom_error_handler);
  const DatabasePairResult result = write_database_pair(".", options);
  if (result.your_persons != options.persons || result.their_persons != options.persons) {
    std::fprintf(stderr, "bench_make_databases: the databases could not be written in %s\n", argv[1]);
    return 1;
  }

  if (!rules.empty()) {
    fs::copy_file(rules, "rules", fs::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "bench_make_databases: cannot copy %s: %s\n", rules.c_str(), error.message().c_str());
      return 1;
    }
    // The given-name variants that g= consults ship beside the rules.
    const fs::path variants = rules.parent_path() / "given-names";
    if (fs::exists(variants, error)) fs::copy_file(variants, "given-names", fs::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "bench_make_databases: cannot copy %s: %s\n", variants.c_str(), error.message().c_str());
      return 1;
    }
  } else if (!write_default_rules("rules")) {
    std::fprintf(stderr, "bench_make_databases: cannot write %s/rules\n", argv[1]);
    return 1;
  }

  std::printf("yourDB.STD: %zu persons (submitter 1)\n", result.your_persons);
  std::printf("theirDB.STD: %zu persons (submitter 2), %zu of them re-entered from yours\n",
              result.their_persons, result.reentered_persons);
  std::printf("candidate pairs (same surname code, other submitter): %llu\n",
              static_cast<unsigned long long>(result.candidate_pairs));
  std::printf("rules: %s\n", rules.empty() ? "default, written" : rules.c_str());
  return 0;
}
