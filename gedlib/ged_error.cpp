#include "gedlib/ged_error.h"

#include <cstdio>
#include <cstring>

#include "app/message_sink.h"
#include "gedlib/ged_node.h"

namespace {

GedErrorHandler g_handler = nullptr;
GedErrorPlace g_place = nullptr;

// One row per class of one hundred. The default handler's lines end in a newline; the program's
// fatal texts have none, and the IO and GEDPROC ones carry two blanks before "occurred".
struct ErrorClass {
  int below;  // the class holds the numbers below this one (and above the previous class)
  const char* default_line;
  const char* fatal_text;
};

constexpr ErrorClass kClasses[] = {
    {100, "GEDCOM ERROR:  Memory Error Number %d has occurred\n",
     "GEDCOM ERROR:  Memory Error Number %d has occurred"},
    {200, "GEDCOM ERROR:  IO Error Number %d has occurred\n",
     "GEDCOM ERROR:  IO Error Number %d has  occurred"},
    {300, "GEDCOM ERROR:  Bad GEDCOM Error Number %d has occurred\n",
     "GEDCOM ERROR:  Bad GEDCOM Error Number %d has occurred"},
    {400, "GEDCOM ERROR:  GEDPROC Error Number %d has occurred\n",
     "GEDCOM ERROR:  GEDPROC Error Number %d has  occurred"},
    {500, "GEDCOM ERROR:  GEDHASH Error Number %d has occurred\n",
     "GEDCOM ERROR:  GEDHASH Error Number %d has occurred"},
};

// The class of a number; null from 500 on. Negative numbers fall into the memory class.
const ErrorClass* class_of(int number) {
  for (const ErrorClass& error_class : kClasses) {
    if (number < error_class.below) return &error_class;
  }
  return nullptr;
}

// Conditions the program expects and passes over: a data line no grammar pattern asks for (301,
// 302) and a pointer to a record that is not there (413).
bool passes_silently(int number) { return number == 301 || number == 302 || number == 413; }

}  // namespace

const char* ged_error_condition(int number) {
  switch (number) {
#define GED_ERROR_CASE(value, name, condition) \
  case value:                                  \
    return condition;
    GED_ERROR_TABLE(GED_ERROR_CASE)
#undef GED_ERROR_CASE
    default:
      return nullptr;
  }
}

void ged_set_error_handler(GedErrorHandler handler) { g_handler = handler; }

void ged_set_error_place(GedErrorPlace place) { g_place = place; }

std::int16_t ged_default_error_handler(std::int16_t number, GedNode* node) {
  const ErrorClass* error_class = class_of(number);
  if (error_class == nullptr) return 1;
  std::fprintf(stderr, error_class->default_line, number);
  if (node != nullptr && node->text != nullptr) std::fprintf(stderr, "LINE: %s\n", node->text);
  return 1;
}

std::int16_t ged_error(std::int16_t number, GedNode* node) {
  if (g_handler == nullptr) return ged_default_error_handler(number, node);
  return g_handler(number, node);
}

std::int16_t gedcom_error_handler(std::int16_t number, GedNode* node) {
  constexpr std::int16_t kStopFile = 201;
  if (passes_silently(number)) return 1;
  const ErrorClass* error_class = class_of(number);
  if (error_class == nullptr) return kStopFile;
  char message[800];
  format_text(message, error_class->fatal_text, static_cast<int>(number));
  // A record that cannot be read is named by its first line, so that it can be found.
  if (number == GED_ERR_RECORD_UNREADABLE && node != nullptr && node->text != nullptr) {
    const std::size_t used = std::strlen(message);
    format_text(message + used, sizeof message - used, ": %.270s", node->text);
  }
  if (g_place != nullptr) {
    char place[500] = "";
    g_place(place, sizeof place);
    const std::size_t used = std::strlen(message);
    if (place[0] != '\0') format_text(message + used, sizeof message - used, " (%s)", place);
  }
  post_message(message, mcFatal);
  return kStopFile;  // not reached: the fatal channel ends the program
}
