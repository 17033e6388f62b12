// kinfold-cli code NAME... | code -
// Prints the phonetic code of each name, one a line; "-" reads the names from standard input.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/cli/cli_commands.h"
#include "match/name_code.h"

namespace {

void print_code(std::string_view name) {
  const SurnameCode code = surname_code(name);
  std::fwrite(code.text, 1, 6, stdout);
  std::fputc('\n', stdout);
}

int code_standard_input() {
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, stdin)) >= 0) {
    // A list saved with CR LF line ends is read the same as one with LF.
    if (length > 0 && line[length - 1] == '\n') --length;
    if (length > 0 && line[length - 1] == '\r') --length;
    print_code(std::string_view(line, static_cast<std::size_t>(length)));
  }
  std::free(line);
  if (std::ferror(stdin)) {
    std::perror("kinfold-cli code: standard input");
    return 1;
  }
  return 0;
}

}  // namespace

int run_code_command(int argc, char** argv) {
  if (argc < 1) return kUsageStatus;
  if (argc == 1 && std::strcmp(argv[0], "-") == 0) return code_standard_input();
  for (int i = 0; i < argc; ++i) print_code(argv[i]);
  return 0;
}
