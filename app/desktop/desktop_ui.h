// What the message sink's front-end hooks do in the desktop itself. The engine's work runs in
// child processes (app/desktop/engine_process.h); a fatal message in the desktop's own process is
// a failure of the desktop: its text is shown in an error box with one OK button and, before the
// process ends, the terminal is given back as the user had it: normal screen, echo and line
// editing, no mouse reporting.
#pragma once

#include "app/message_sink.h"

class DesktopMessageUi : public MessageUi {
 public:
  void show_fatal(const char* text) override;
  void end_process(int status) override;
};

// Gives the terminal back (normal screen, cursor, no mouse reporting, the settings it had before
// the desktop started), for a process that ends without the toolkit's own shutdown.
void restore_terminal();
