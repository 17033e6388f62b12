// The commands of kinfold-cli. Each gets the arguments behind its own name and returns the
// process's exit status; kUsageStatus means the arguments were not of the command's form.
#pragma once

inline constexpr int kUsageStatus = 2;

// What each command says about itself (its synopsis, options, files and exit statuses) is in
// app/cli/command_help.cpp, under the same name.
struct CliCommand {
  const char* name;
  int (*run)(int argc, char** argv);
};

int run_code_command(int argc, char** argv);
int run_table_command(int argc, char** argv);
int run_xref_command(int argc, char** argv);
int run_reindex_command(int argc, char** argv);
int run_check_command(int argc, char** argv);
int run_compare_command(int argc, char** argv);
int run_records_command(int argc, char** argv);
int run_convert_command(int argc, char** argv);
int run_match_command(int argc, char** argv);
int run_decisions_command(int argc, char** argv);
int run_decide_command(int argc, char** argv);
