// kinfold-cli: the Kinfold engine from the shell, for scripts and tests.

#include <cstdio>
#include <cstring>

#include "app/cli/cli_commands.h"
#include "app/cli/command_help.h"

namespace {

// Maps each command name to its run function. find_command searches it in order with an exact,
// case-sensitive match.
constexpr CliCommand kCommands[] = {
    {"code", run_code_command},       {"table", run_table_command},     {"xref", run_xref_command},
    {"records", run_records_command}, {"convert", run_convert_command}, {"match", run_match_command},
    {"compare", run_compare_command}, {"decisions", run_decisions_command}, {"decide", run_decide_command},
    {"reindex", run_reindex_command}, {"check", run_check_command},
};

const CliCommand* find_command(const char* name) {
  for (const CliCommand& command : kCommands) {
    if (std::strcmp(name, command.name) == 0) return &command;
  }
  return nullptr;
}

bool asks_for_help(const char* argument) {
  return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Program help and the version are recognised only as the first argument.
  if (argc >= 2 && asks_for_help(argv[1])) {
    print_program_help(stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kinfold-cli %s\n", KINFOLD_VERSION);
    return 0;
  }
  if (argc >= 2) {
    // A command may have a help entry or not. When it has none, --help after it goes on to the
    // command itself.
    const CommandHelp* help = find_command_help(argv[1]);
    // A command's help comes before the command looks at its arguments: "--help" is never taken
    // for a name or a file.
    if (help != nullptr && argc >= 3 && asks_for_help(argv[2])) {
      print_command_help(*help, stdout);
      return 0;
    }
    if (const CliCommand* command = find_command(argv[1]); command != nullptr) {
      // The command sees only what follows its name. For "kinfold-cli records a.ged" it gets argc
      // 1 and argv[0] "a.ged".
      const int status = command->run(argc - 2, argv + 2);
      // Other statuses pass through unchanged. Only the usage status adds a usage text, falling
      // back to a generic line when the command has no help entry.
      if (status == kUsageStatus) {
        if (help != nullptr) {
          print_usage_error(*help, stderr);
        } else {
          std::fprintf(stderr, "usage: kinfold-cli %s ...\n", command->name);
        }
      }
      return status;
    }
    // An unknown command falls through to the program help on standard error, just as a call with
    // no arguments does, and exits with the usage status.
    std::fprintf(stderr, "kinfold-cli: unknown command '%s'\n", argv[1]);
  }
  print_program_help(stderr);
  return kUsageStatus;
}
