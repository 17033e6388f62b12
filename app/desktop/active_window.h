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
