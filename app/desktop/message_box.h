// The desktop's message boxes: a title, the text broken into lines the screen can show, and one
// OK button; shown modally until the user closes it.
#pragma once

#include <final/final.h>

#include <string>

#include "app/desktop/active_window.h"
#include "app/desktop/text_wrap.h"

inline constexpr std::size_t kMessageWidth = 70;  // columns of text in a box on an 80-column screen

inline void showMessage(finalcut::FWidget* parent, const char* title, const std::string& text) {
  const KeepActiveWindow keep_active;
  finalcut::FMessageBox box{title, wrapText(text, kMessageWidth), finalcut::FMessageBox::ButtonType::Ok,
                            finalcut::FMessageBox::ButtonType::Reject, finalcut::FMessageBox::ButtonType::Reject,
                            parent};
  box.exec();
}
