#include "app/desktop/desktop_ui.h"

#include <unistd.h>

#include <final/final.h>

#include <cstring>

#include "app/desktop/message_box.h"
#include "app/desktop/progress_windows.h"

DesktopMessageUi::DesktopMessageUi() = default;
DesktopMessageUi::~DesktopMessageUi() = default;

void DesktopMessageUi::show_fatal(const char* text) {
  finalcut::FWidget* parent = finalcut::FWidget::getMainWidget();
  if (parent == nullptr) {
    MessageUi::show_fatal(text);
    return;
  }
  showMessage(parent, "Error", text);
}

void DesktopMessageUi::end_process(int) { restore_terminal(); }

// The text waits in its field for the application's next turn (handle_pending_event). Their
// relative changes with every candidate, millions of times in a compare: only the one after each
// turn is kept, and shown at the next.
void DesktopMessageUi::show_field(MessageChannel channel, const char* text) {
  if (channel == mcTheirRelative && !theirRelativeWanted) return;
  show_progress_field(channel, text);
}

void DesktopMessageUi::handle_pending_event() {
  theirRelativeWanted = pendingEventHandler ? pendingEventHandler() : true;
}

void DesktopMessageUi::progress_update() { update_conversion_progress(); }

void DesktopMessageUi::progress_window_open(std::FILE* gedcom) {
  conversionWindow = std::make_unique<VProgressWindow>(gedcom);
}

void DesktopMessageUi::progress_window_close() { conversionWindow.reset(); }

void restore_terminal() {
  // Mouse reporting off, attributes reset, back from the alternate screen, cursor shown.
  static const char kLeave[] = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[0m\x1b[?1049l\x1b[?25h";
  if (::write(STDOUT_FILENO, kLeave, sizeof kLeave - 1) < 0) {
    // A terminal that refuses the sequence cannot be helped further.
  }
  finalcut::FTermios::restoreTTYsettings();
}
