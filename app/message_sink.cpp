#include "app/message_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::FILE* g_report = nullptr;
MessageUi g_stderr_ui;  // the built-in behaviour: only show_fatal does anything
MessageUi* g_ui = &g_stderr_ui;

struct Abandon {
  AbandonHandler handler;
  void* context;
};
std::vector<Abandon>& abandon_handlers() {
  static std::vector<Abandon> handlers;
  return handlers;
}

// Each handler is taken off the list before it runs, so that one which ends the program again
// (a fatal message of its own) cannot run twice.
void run_abandon_handlers() {
  auto& handlers = abandon_handlers();
  while (!handlers.empty()) {
    const Abandon last = handlers.back();
    handlers.pop_back();
    last.handler(last.context);
  }
}

void write_report_line(const char* text) {
  if (g_report != nullptr) std::fprintf(g_report, "%s\r\n", text);
}

// Flushes every stream the program has open (the report among them) so that nothing written
// so far is lost when the process ends. glibc's fcloseall flushes and unbuffers every stream
// without invalidating stdout and stderr, which the error box still needs.
void close_all_files() { fcloseall(); }

[[noreturn]] void fatal(const char* text) {
  write_report_line(text);
  close_all_files();
  g_ui->show_fatal(text);
  end_program(kFatalExitStatus);
}

}  // namespace

void MessageUi::show_fatal(const char* text) {
  // Written with write(2): after close_all_files, stdio may not be the way to reach the terminal.
  const std::size_t length = std::strlen(text);
  if (::write(STDERR_FILENO, text, length) < 0 || ::write(STDERR_FILENO, "\n", 1) < 0) {
    // Nothing more can be done about a terminal that refuses the message.
  }
}

void install_message_ui(MessageUi* ui) { g_ui = ui != nullptr ? ui : &g_stderr_ui; }

void post_message(const char* text, MessageChannel channel) {
  if (text == nullptr) text = "";
  switch (channel) {
    case mcFatal:
      fatal(text);
    case mcReport:
      write_report_line(text);
      if (g_report != nullptr) std::fflush(g_report);
      break;
    case mcLog:
    case mcLogAlt:
      write_report_line(text);
      break;
    case mcTheirRelative:
      g_ui->handle_pending_event();
      g_ui->show_field(channel, text);
      break;
    case mcPercent:
    case mcYourRelative:
      g_ui->show_field(channel, text);
      break;
    case mcSilent:
    default:
      break;
  }
}

std::FILE* report_file() { return g_report; }

void set_report_file(std::FILE* report) { g_report = report; }

void progress_update() { g_ui->progress_update(); }

void progress_window_open(std::FILE* gedcom) { g_ui->progress_window_open(gedcom); }

void progress_window_close() { g_ui->progress_window_close(); }

void push_abandon_handler(AbandonHandler handler, void* context) {
  abandon_handlers().push_back({handler, context});
}

void pop_abandon_handler(void* context) {
  auto& handlers = abandon_handlers();
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [context](const Abandon& entry) { return entry.context == context; }),
                 handlers.end());
}

void end_program(int status) {
  close_all_files();
  run_abandon_handlers();
  g_ui->end_process(status);
  std::exit(status);
}

char* format_text(char* buffer, std::size_t size, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  format_text_v(buffer, size, format, args);
  va_end(args);
  return buffer;
}

char* format_text_v(char* buffer, std::size_t size, const char* format, std::va_list args) {
  if (size == 0) return buffer;
  std::vsnprintf(buffer, size, format, args);
  return buffer;
}
