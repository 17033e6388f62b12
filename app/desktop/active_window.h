// The active window: the one whose hotkeys the toolkit serves. FINAL CUT 0.8 loses track of it
// around modal windows: one opened over another modal window leaves no active window when it
// closes (help over the file dialog, say), and a window can keep its own "active" mark while
// another is the active one, so that activating it again does nothing. Either way its hotkeys
// go nowhere.
#pragma once

#include <final/final.h>

// Makes the window the active one, whatever mark it carries.
inline void makeActiveWindow(finalcut::FWindow* window) {
  window->deactivateWindow();
  finalcut::FWindow::setActiveWindow(window);
}

// After a pull-down menu closes: the toolkit leaves a menu opened by its Alt-letter the active
// window when Esc closes it, hidden, with the focus on one of its items, so that every key (F3,
// Alt-X) goes to it and is lost. The topmost dialog on the screen is made active again, or, with
// none, the desktop itself takes the keys.
inline void activateTopWindowAfter(finalcut::FWidget* closed) {
  if (finalcut::FWidget::getActiveWindow() != closed) return;
  finalcut::FDialog* top = nullptr;
  if (const auto* windows = finalcut::FVTerm::getWindowList()) {
    for (finalcut::FVTerm* window : *windows) {
      auto* dialog = dynamic_cast<finalcut::FDialog*>(window);
      if (dialog != nullptr && dialog->isShown()) top = dialog;
    }
  }
  if (top != nullptr) {
    makeActiveWindow(top);
    if (finalcut::FWidget* focus = top->getWindowFocusWidget(); focus != nullptr) {
      focus->setFocus();
    } else {
      top->setFocus();
    }
  } else {
    finalcut::FWidget::setActiveWindow(nullptr);
    if (finalcut::FWidget* desktop = finalcut::FWidget::getMainWidget()) desktop->setFocus();
  }
}

// Held around a modal window: the window that was active before is made active again after it.
class KeepActiveWindow {
 public:
  KeepActiveWindow() : window{dynamic_cast<finalcut::FWindow*>(finalcut::FWidget::getActiveWindow())} {}
  ~KeepActiveWindow() {
    if (window != nullptr) makeActiveWindow(window);
  }
  KeepActiveWindow(const KeepActiveWindow&) = delete;
  KeepActiveWindow& operator=(const KeepActiveWindow&) = delete;

 private:
  finalcut::FWindow* window;
};
