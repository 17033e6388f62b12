// Where the desktop's dialogs go.
#pragma once

#include <final/final.h>

#include <algorithm>

// Centres the dialog in the area between the menu bar and the status line (never above it or
// left of the screen).
inline void centreOnDesktop(finalcut::FDialog* dialog, int width, int height) {
  const finalcut::FWidget* root = dialog->getRootWidget();
  const int left = 1 + (static_cast<int>(root->getClientWidth()) - width) / 2;
  const int top = 2 + (static_cast<int>(root->getClientHeight()) - height) / 2;
  dialog->setGeometry(finalcut::FPoint{std::max(left, 1), std::max(top, 1)},
                      finalcut::FSize{static_cast<std::size_t>(width), static_cast<std::size_t>(height)});
}

// A rectangle in the desktop's own terms: columns and rows counted from 0 at the top left of the
// area under the menu bar (of a dialog: from its frame's corner), the right and bottom edges
// excluded. Every window of the program is laid out on an 80 x 25 screen this way.
struct DesktopRect {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Places a window on the desktop at the rectangle. The toolkit's title bar is a row of its own
// above the frame, so the window starts a row higher and keeps its frame and rows inside where
// the rectangle puts them.
inline void placeOnDesktop(finalcut::FDialog* dialog, DesktopRect rect) {
  dialog->setGeometry(finalcut::FPoint{rect.left + 1, std::max(rect.top, 1)},
                      finalcut::FSize{static_cast<std::size_t>(rect.width()), static_cast<std::size_t>(rect.height() + 1)});
}

// Places a control inside its dialog, one row high: a text line's second row would stay empty.
inline void placeInDialog(finalcut::FWidget* control, DesktopRect rect) {
  control->setGeometry(finalcut::FPoint{rect.left, rect.top}, finalcut::FSize{static_cast<std::size_t>(rect.width()), 1});
}

// Places a button inside its dialog: the rectangle includes the button's shadow, which the
// toolkit draws outside the size it is given.
inline void placeButton(finalcut::FButton* button, DesktopRect rect) {
  button->setGeometry(finalcut::FPoint{rect.left, rect.top},
                      finalcut::FSize{static_cast<std::size_t>(rect.width() - 1), 1});
}
