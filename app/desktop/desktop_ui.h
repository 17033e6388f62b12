// What the message sink's front-end hooks do in the desktop. A fatal text is shown in an error
// box with one OK button; then, before the process ends, the terminal is given back as the user
// had it: normal screen, echo and line editing, no mouse reporting.
#pragma once

#include <functional>
#include <memory>

#include "app/message_sink.h"

class VProgressWindow;

class DesktopMessageUi : public MessageUi {
 public:
  DesktopMessageUi();
  ~DesktopMessageUi() override;

  void show_fatal(const char* text) override;
  void end_process(int status) override;
  void show_field(MessageChannel channel, const char* text) override;
  void handle_pending_event() override;
  void progress_update() override;
  void progress_window_open(std::FILE* gedcom) override;
  void progress_window_close() override;

  // What handle_pending_event does: the application lets the user's pending input through, and
  // says whether it had a turn (the screen was brought up to date).
  std::function<bool()> pendingEventHandler;

 private:
  std::unique_ptr<VProgressWindow> conversionWindow;
  bool theirRelativeWanted = true;
};

// Gives the terminal back (normal screen, cursor, no mouse reporting, the settings it had before
// the desktop started), for a process that ends without the toolkit's own shutdown.
void restore_terminal();
