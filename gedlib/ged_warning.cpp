/*
 * Sends each numbered warning to the one installed handler, or prints it on standard error when
 * none is installed; the words for a number come from the warning table.
 */
#include "gedlib/ged_warning.h"

#include <cstdio>

#include "gedlib/ged_node.h"

namespace {

// Null until a handler is installed, and while it is null ged_warning uses the default handler.
GedWarningHandler g_handler = nullptr;

}  // namespace

const char* ged_warning_words(int number) {
  switch (number) {
#define GED_WARNING_WORDS(value, name, words) \
  case value:                                 \
    return words;
    GED_WARNING_TABLE(GED_WARNING_WORDS)
#undef GED_WARNING_WORDS
    default:
      return nullptr;
  }
}

void ged_set_warning_handler(GedWarningHandler handler) { g_handler = handler; }

void ged_default_warning_handler(std::int16_t number, const GedNode* node) {
  const char* words = ged_warning_words(number);
  // A number with no words prints empty text rather than passing null to printf.
  std::fprintf(stderr, "GEDCOM WARNING:  Warning Number %d: %s\n", number, words != nullptr ? words : "");
  if (node != nullptr && node->text != nullptr) std::fprintf(stderr, "LINE: %s\n", node->text);
}

void ged_warning(std::int16_t number, const GedNode* node) {
  if (g_handler == nullptr) {
    ged_default_warning_handler(number, node);
  } else {
    g_handler(number, node);
  }
}
