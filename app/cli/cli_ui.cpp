/*
 * Shows the engine's progress fields as one line on standard error, rewritten in place, only when
 * standard error is a terminal and at most once per 100 ms; finish erases that line, and runs
 * before a fatal text and at destruction. CliEngineSession puts the error handler and this UI in
 * place when built and takes both away, in reverse order, when destroyed.
 */
#include "app/cli/cli_ui.h"

#include <unistd.h>

#include <cstdio>

#include "gedlib/ged_error.h"

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kLineWidth = 79;

}  // namespace

CliMessageUi::CliMessageUi(const char* command) : command_(command), terminal_(isatty(STDERR_FILENO) != 0) {}

CliMessageUi::~CliMessageUi() { finish(); }

void CliMessageUi::show_fatal(const char* text) {
  finish();
  MessageUi::show_fatal(text);
}

void CliMessageUi::show_field(MessageChannel channel, const char* text) {
  if (!terminal_) return;
  if (channel == mcPercent) percent_ = text;
  if (channel == mcYourRelative) your_relative_ = text;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_draw_ < kRedrawInterval) return;
  last_draw_ = now;
  redraw();
}

void CliMessageUi::redraw() {
  std::string line = command_ + ": " + percent_ + "% - " + your_relative_;
  if (line.size() > kLineWidth) {
    // The cut counts bytes; stepping back over UTF-8 continuation bytes ends the line where a
    // character starts.
    std::size_t cut = kLineWidth;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    line.resize(cut);
  }
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void CliMessageUi::finish() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

CliEngineSession::CliEngineSession(const char* command) : ui_(command) {
  ged_set_error_handler(gedcom_error_handler);
  install_message_ui(&ui_);
}

CliEngineSession::~CliEngineSession() {
  install_message_ui(nullptr);
  ged_set_error_handler(nullptr);
}
