/*
 * Counts the library's errors and warnings in file-scope state that one CountedErrors object sets
 * up and the two handlers it installs update. Construction resets both counters, optionally opens
 * a LineCounter on the file, and installs the handlers. Destruction uninstalls them and drops the
 * counter. Each handler counts before it decides whether to print, so the counts keep rising past
 * the printed limit. Because the state is global, a second CountedErrors resets the first one's
 * counts and replaces its handlers. refuse_utf16 stands apart: it only looks at the first two
 * bytes of a stream.
 */
#include "app/cli/diagnostics.h"

#include <memory>
#include <string>

#include "gedcom/line_locator.h"
#include "gedcom/record_reader.h"
#include "gedlib/ged_error.h"
#include "gedlib/ged_node.h"
#include "gedlib/ged_warning.h"

namespace {

long g_errors = 0;
long g_warnings = 0;
std::unique_ptr<LineCounter> g_lines;  // of the file read, for the warnings
std::string g_path;

void count_and_print_warning(std::int16_t number, const GedNode* node) {
  ++g_warnings;
  // The count is raised first, so with kShownErrors at 100 the 101st warning is counted but not
  // printed.
  if (g_warnings > kShownErrors) return;
  const char* words = ged_warning_words(number);
  std::fprintf(stderr, "GEDCOM WARNING:  Warning Number %d: %s", number, words != nullptr ? words : "");
  const long offset = ged_error_offset();
  // A negative offset means the library gave no position. Without a LineCounter (no path) the file
  // and line are left out.
  if (g_lines != nullptr && offset >= 0) {
    std::fprintf(stderr, " (%s, line %u)", g_path.c_str(), static_cast<unsigned>(g_lines->line_at(offset)));
  }
  std::fputc('\n', stderr);
  if (node != nullptr && node->text != nullptr) std::fprintf(stderr, "LINE: %s\n", node->text);
}

std::int16_t count_and_print(std::int16_t number, GedNode* node) {
  ++g_errors;
  // Past the limit the default handler is not called, so nothing is printed for this error.
  if (g_errors > kShownErrors) return 1;  // what the default handler answers
  return ged_default_error_handler(number, node);
}

}  // namespace

CountedErrors::CountedErrors(const char* path, const char* read_path) {
  g_errors = 0;
  g_warnings = 0;
  // xref passes no path, so its messages name no line of the file.
  if (path != nullptr) {
    g_path = path;
    g_lines = std::make_unique<LineCounter>(read_path != nullptr ? read_path : path);
  }
  ged_set_error_handler(count_and_print);
  ged_set_warning_handler(count_and_print_warning);
}

CountedErrors::~CountedErrors() {
  ged_set_error_handler(nullptr);
  ged_set_warning_handler(nullptr);
  g_lines.reset();
}

long CountedErrors::count() const { return g_errors; }

long CountedErrors::warnings() const { return g_warnings; }

void CountedErrors::print_unshown_count(const char* command) const {
  // For example, 130 errors give 30, printed as "30 more errors not shown"; 100 or fewer print
  // nothing.
  const long unshown = g_errors - kShownErrors;
  if (unshown > 0) {
    std::fprintf(stderr, "kinfold-cli %s: %ld more error%s not shown\n", command, unshown, unshown == 1 ? "" : "s");
  }
  const long unshown_warnings = g_warnings - kShownErrors;
  if (unshown_warnings > 0) {
    std::fprintf(stderr, "kinfold-cli %s: %ld more warning%s not shown\n", command, unshown_warnings,
                 unshown_warnings == 1 ? "" : "s");
  }
}

bool refuse_utf16(std::FILE* file, const char* command, const char* path) {
  unsigned char mark[2] = {};
  const bool utf16 = std::fread(mark, 1, 2, file) == 2 &&
                     ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
  // The stream is rewound whatever the result, so the caller reads from the first byte. A file
  // shorter than two bytes counts as not UTF-16.
  std::rewind(file);
  if (utf16) {
    std::fprintf(stderr, "kinfold-cli %s: %s is a UTF-16 file; save it as UTF-8 or ANSEL first\n", command, path);
  }
  return utf16;
}
