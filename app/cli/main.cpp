// kinfold-cli: the Kinfold engine from the shell, for scripts and tests.

#include <cstdio>
#include <cstring>

#include "app/cli/cli_commands.h"

namespace {

constexpr CliCommand kCommands[] = {
    {"code", "NAME... | -", "print the six-digit phonetic code of each name ('-': names from standard input)",
     run_code_command},
    {"table", "FILE", "show the header and every bucket chain of a GED_HASH_TAB 1 table file (.hsh)",
     run_table_command},
    {"xref", "FILE.GED",
     "index the record ids of a GEDCOM file as the conversion does and list them: ID VOLUME OFFSET",
     run_xref_command},
    {"reindex", "your|their", "rebuild yourDB.hsh/.SRT (or theirDB's) from yourDB.STD (theirDB.STD), line by line",
     run_reindex_command},
    {"check", "your|their",
     "check yourDB (theirDB): finish or undo a change a stopped run left, and check that its index reaches every "
     "person once",
     run_check_command},
    {"compare", "[--threshold N] [--format tsv|csv|json|html] [--output FILE]",
     "compare yourDB.STD with theirDB.STD under the rules file into Out.STD and its evidence Out.tsv (default "
     "threshold 200); --format also writes the pairs in that format, to standard output or FILE",
     run_compare_command},
    {"decisions", "", "list the decisions remembered about pairs (decisions.tsv)", run_decisions_command},
    {"decide", "same|not-same|unsure|undecided YOUR_ID THEIR_ID",
     "decide about a pair of the last compare (Out.tsv); later compares apply it", run_decide_command},
    {"convert", "your|their FILE.GED [--add|--new]",
     "convert a GEDCOM file into yourDB (theirDB): --add adds to an existing database, --new begins anew",
     run_convert_command},
    {"match", "YOUR.GED THEIR.GED",
     "the whole road: new databases for both files, both conversions, the compare; prints Out.STD",
     run_match_command},
    {"records", "FILE.GED", "read a GEDCOM file record by record: each record's node count and level-0 line, every error",
     run_records_command},
};

void print_usage(std::FILE* out) {
  std::fputs("usage: kinfold-cli COMMAND [ARGUMENTS]\n\ncommands:\n", out);
  for (const CliCommand& command : kCommands) {
    std::fprintf(out, "  %s %s\n      %s\n", command.name, command.synopsis, command.summary);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    print_usage(stdout);
    return 0;
  }
  for (const CliCommand& command : kCommands) {
    if (argc >= 2 && std::strcmp(argv[1], command.name) == 0) {
      const int status = command.run(argc - 2, argv + 2);
      if (status == kUsageStatus) {
        std::fprintf(stderr, "usage: kinfold-cli %s %s\n", command.name, command.synopsis);
      }
      return status;
    }
  }
  if (argc >= 2) std::fprintf(stderr, "kinfold-cli: unknown command '%s'\n", argv[1]);
  print_usage(stderr);
  return kUsageStatus;
}
