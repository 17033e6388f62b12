#include "app/cli/diagnostics.h"

#include "gedlib/ged_error.h"

namespace {

long g_errors = 0;

std::int16_t count_and_print(std::int16_t number, GedNode* node) {
  ++g_errors;
  if (g_errors > kShownErrors) return 1;  // what the default handler answers
  return ged_default_error_handler(number, node);
}

}  // namespace

CountedErrors::CountedErrors() {
  g_errors = 0;
  ged_set_error_handler(count_and_print);
}

CountedErrors::~CountedErrors() { ged_set_error_handler(nullptr); }

long CountedErrors::count() const { return g_errors; }

void CountedErrors::print_unshown_count(const char* command) const {
  const long unshown = g_errors - kShownErrors;
  if (unshown <= 0) return;
  std::fprintf(stderr, "kinfold-cli %s: %ld more error%s not shown\n", command, unshown, unshown == 1 ? "" : "s");
}

bool refuse_utf16(std::FILE* file, const char* command, const char* path) {
  unsigned char mark[2] = {};
  const bool utf16 = std::fread(mark, 1, 2, file) == 2 &&
                     ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
  std::rewind(file);
  if (utf16) {
    std::fprintf(stderr, "kinfold-cli %s: %s is a UTF-16 file; save it as UTF-8 or ANSEL first\n", command, path);
  }
  return utf16;
}
