// What the message sink's front-end hooks do in kinfold-cli: fatal texts on standard error, and
// the compare's progress as one line on standard error when that is a terminal.
#pragma once

#include <chrono>
#include <string>

#include "app/message_sink.h"

class CliMessageUi : public MessageUi {
 public:
  explicit CliMessageUi(const char* command);
  ~CliMessageUi() override;

  void show_fatal(const char* text) override;
  void show_field(MessageChannel channel, const char* text) override;

  // Ends the progress line, if one is shown.
  void finish();

 private:
  void redraw();

  std::string command_;
  bool terminal_;
  bool shown_ = false;
  std::string percent_ = "0";
  std::string your_relative_;
  std::chrono::steady_clock::time_point last_draw_{};
};

// Installs the program's library error handler and a CliMessageUi for the running command, and
// takes both away again at the end of the scope.
class CliEngineSession {
 public:
  explicit CliEngineSession(const char* command);
  ~CliEngineSession();
  CliMessageUi& ui() { return ui_; }

 private:
  CliMessageUi ui_;
};
