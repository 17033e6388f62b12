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
