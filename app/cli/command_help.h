// What kinfold-cli says about itself: one entry per command, the source of `kinfold-cli --help`,
// `kinfold-cli COMMAND --help` and the usage line of a usage error. The manual page
// man/kinfold-cli.1 says the same at more length; tests/cli/help_test.sh checks that it names
// every command and option listed here.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

// A term and what it means: an option or argument, a file, an exit status.
struct HelpItem {
  const char* term;
  const char* text;
};

struct CommandHelp {
  const char* name;
  const char* synopsis;     // the arguments, as in the usage line
  const char* summary;      // one line, for the list of commands
  const char* description;  // paragraphs, separated by "\n"
  std::span<const HelpItem> arguments;
  std::span<const HelpItem> files;
  std::span<const HelpItem> statuses;  // beyond 0 (success) and 2 (usage error)
};

// Every command, in the order the list shows them.
std::span<const CommandHelp> command_helps();

// The command's entry, or null for a name that is no command.
const CommandHelp* find_command_help(std::string_view name);

// `kinfold-cli --help`: the usage, the commands, the data files, the environment, exit statuses.
void print_program_help(std::FILE* out);

// `kinfold-cli COMMAND --help`.
void print_command_help(const CommandHelp& command, std::FILE* out);

// The two lines a usage error prints: the command's usage and where to read more.
void print_usage_error(const CommandHelp& command, std::FILE* out);
