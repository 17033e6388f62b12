#include "gedlib/ged_error.h"

#include <cstdio>
#include <cstring>

#include "app/message_sink.h"
#include "gedlib/ged_node.h"

namespace {

GedErrorHandler g_handler = nullptr;
GedErrorPlace g_place = nullptr;

const GedErrorContext kNoContext{};
const GedErrorContext* g_context = &kNoContext;

// One row per class of one hundred. The class word opens every line about a number; the default
// handler's line keeps the form scripts have long read ("... Error Number N has occurred").
struct ErrorClass {
  int below;  // the class holds the numbers below this one (and above the previous class)
  const char* word;
};

constexpr ErrorClass kClasses[] = {
    {100, "Memory"}, {200, "IO"}, {300, "Bad GEDCOM"}, {400, "GEDPROC"}, {500, "GEDHASH"},
};

// The class of a number; null from 500 on. Negative numbers fall into the memory class.
const ErrorClass* class_of(int number) {
  for (const ErrorClass& error_class : kClasses) {
    if (number < error_class.below) return &error_class;
  }
  return nullptr;
}

struct Words {
  const char* what_failed;
  const char* without_path;
};

const Words* words_of(int number) {
  switch (number) {
#define GED_ERROR_WORDS(value, name, what_failed, without_path) \
  case value: {                                                 \
    static constexpr Words words{what_failed, without_path};    \
    return &words;                                              \
  }
    GED_ERROR_TABLE(GED_ERROR_WORDS)
#undef GED_ERROR_WORDS
    default:
      return nullptr;
  }
}

// Conditions the program expects and passes over: a data line no grammar pattern asks for (301,
// 302) and a pointer to a record that is not there (413).
bool passes_silently(int number) { return number == 301 || number == 302 || number == 413; }

// Numbers whose node is the only thing that tells which record or id is at fault: the program's
// message shows its text. For the others the place tells more than the line the reader held.
bool names_its_line(int number) {
  return number == GED_ERR_RECORD_UNREADABLE || number == GED_ERR_INDEX_ID_TOO_LONG ||
         number == GED_ERR_INDEX_DUPLICATE;
}

// Appends a separator and a part to the terminated text in buffer, cut to fit.
void append(char* buffer, std::size_t size, const char* separator, const char* part) {
  const std::size_t used = std::strlen(buffer);
  if (used + 1 < size) std::snprintf(buffer + used, size - used, "%s%s", separator, part);
}

// Sets the context of the report being made, and back when the report is done. errno is kept
// as the caller left it: a handler's own output must not change the reason a caller passes on.
class ReportScope {
 public:
  explicit ReportScope(const GedErrorContext& context) : previous_(g_context), saved_errno_(errno) {
    g_context = &context;
  }
  ~ReportScope() {
    g_context = previous_;
    errno = saved_errno_;
  }
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;

 private:
  const GedErrorContext* previous_;
  int saved_errno_;
};

}  // namespace

const char* ged_error_condition(int number) {
  const Words* words = words_of(number);
  return words == nullptr ? nullptr : words->what_failed;
}

void ged_error_words(std::int16_t number, const GedErrorContext& context, char* text, std::size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  const Words* words = words_of(number);
  if (words == nullptr) return;
  append(text, size, "", words->what_failed);
  // A condition that concerns no file in general may still be found in one.
  if (context.path != nullptr) {
    append(text, size, words->without_path[0] != '\0' ? " " : " in ", context.path);
  } else if (words->without_path[0] != '\0') {
    append(text, size, " ", words->without_path);
  }
  if (context.system_error != 0) append(text, size, ": ", std::strerror(context.system_error));
  if (context.detail != nullptr) append(text, size, ": ", context.detail);
}

void ged_set_error_handler(GedErrorHandler handler) { g_handler = handler; }

void ged_set_error_place(GedErrorPlace place) { g_place = place; }

const GedErrorContext& ged_error_context() { return *g_context; }

std::int16_t ged_default_error_handler(std::int16_t number, GedNode* node) {
  const ErrorClass* error_class = class_of(number);
  if (error_class == nullptr) return 1;
  std::fprintf(stderr, "GEDCOM ERROR:  %s Error Number %d has occurred\n", error_class->word, number);
  if (node != nullptr && node->text != nullptr) std::fprintf(stderr, "LINE: %s\n", node->text);
  char words[600];
  ged_error_words(number, ged_error_context(), words, sizeof words);
  if (words[0] != '\0') std::fprintf(stderr, "DETAIL: %s\n", words);
  return 1;
}

namespace {
std::uint64_t g_reports = 0;  // every report made, whoever handles it
}  // namespace

std::uint64_t ged_error_reports() { return g_reports; }

std::int16_t ged_error_with(std::int16_t number, GedNode* node, const GedErrorContext& context) {
  ++g_reports;
  const ReportScope scope(context);
  if (g_handler == nullptr) return ged_default_error_handler(number, node);
  return g_handler(number, node);
}

std::int16_t ged_error(std::int16_t number, GedNode* node) { return ged_error_with(number, node, kNoContext); }

std::int16_t ged_error_at(std::int16_t number, const char* path, int system_error) {
  const GedErrorContext context{path, system_error, nullptr};
  return ged_error_with(number, nullptr, context);
}

std::int16_t gedcom_error_handler(std::int16_t number, GedNode* node) {
  constexpr std::int16_t kStopFile = 201;
  if (passes_silently(number)) return 1;
  const ErrorClass* error_class = class_of(number);
  if (error_class == nullptr) return kStopFile;
  char message[1200];
  char words[600];
  ged_error_words(number, ged_error_context(), words, sizeof words);
  // A number the library never raises has no words: its old ending stands in for them.
  format_text(message, "GEDCOM ERROR:  %s Error Number %d%s%s", error_class->word, static_cast<int>(number),
              words[0] != '\0' ? ": " : " has occurred", words);
  if (names_its_line(number) && node != nullptr && node->text != nullptr) {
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
