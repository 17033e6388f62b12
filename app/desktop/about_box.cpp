/*
 * Builds the About dialog centred on the desktop, 39 by 16 cells, with one centred label for each
 * text line from row 2 downwards. The dialog and its labels are created with new and given
 * parents, and no pointer to them is kept.
 */
#include "app/desktop/about_box.h"

#include "app/desktop/placement.h"

namespace {

constexpr const char* kAboutLines[] = {
    "Kinfold",
    "",
    "Version 1.01",
    "",
    "Finds the persons of your",
    "family file who also occur",
    "in your cousin's file.",
    "Free software for genealogists.",
    "",
};

}  // namespace

void showAboutBox(finalcut::FWidget* desktop) {
  auto* box = new finalcut::FDialog{"About", desktop};
  constexpr int kWidth = 39;
  constexpr int kHeight = 16;
  centreOnDesktop(box, kWidth, kHeight);
  int row = 2;
  // The nine lines fill rows 2 to 10, each label 35 cells wide.
  for (const char* text : kAboutLines) {
    auto* line = new finalcut::FLabel{text, box};
    line->setGeometry(finalcut::FPoint{1, row++}, finalcut::FSize{kWidth - 4, 1});
    line->setAlignment(finalcut::Align::Center);
  }
  box->show();
  box->setFocus();  // a window without focusable children must hold the focus itself
}
