#include "app/desktop/desktop_ui.h"

#include <unistd.h>

#include <final/final.h>

#include "app/desktop/message_box.h"

void DesktopMessageUi::show_fatal(const char* text) {
  finalcut::FWidget* parent = finalcut::FWidget::getMainWidget();
  if (parent == nullptr) {
    MessageUi::show_fatal(text);
    return;
  }
  showMessage(parent, "Error", text);
}

void DesktopMessageUi::end_process(int) { restore_terminal(); }

void restore_terminal() {
  // Mouse reporting off, attributes reset, back from the alternate screen, cursor shown.
  static const char kLeave[] = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[0m\x1b[?1049l\x1b[?25h";
  if (::write(STDOUT_FILENO, kLeave, sizeof kLeave - 1) < 0) {
    // A terminal that refuses the sequence cannot be helped further.
  }
  finalcut::FTermios::restoreTTYsettings();
}
