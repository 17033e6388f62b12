/*
 * Draws the status line itself from kItems, each key in hotkey colours followed by its text, and
 * blanks the rest of the width. The FStatusKey members declared in the header still give the keys
 * to the toolkit; only the drawing is replaced.
 */
#include "app/desktop/status_line.h"

#include <cstring>
#include <utility>

namespace {

// Each item: the key as the user types it, then what it does.
constexpr std::pair<const char*, const char*> kItems[] = {
    {"F1", "Help"},
    {"Alt-X", "Exit"},
    {"Alt-V", "Toggle Video Mode"},
};

}  // namespace

VStatusLine::VStatusLine(finalcut::FWidget* parent) : finalcut::FStatusBar{parent} {}

void VStatusLine::draw() {
  const auto& colors = getColorTheme();
  std::size_t used = 0;
  print() << finalcut::FPoint{1, 1};
  for (const auto& [key, text] : kItems) {
    setColor(colors->statusbar_hotkey_fg, colors->statusbar_hotkey_bg);
    print() << ' ' << key;
    setColor(colors->statusbar_fg, colors->statusbar_bg);
    print() << ' ' << text << ' ';
    // Three blanks per item besides key and text: "F1" and "Help" take 9 columns.
    used += 3 + std::strlen(key) + std::strlen(text);
  }
  setColor(colors->statusbar_fg, colors->statusbar_bg);
  if (used < getWidth()) print() << finalcut::FString(getWidth() - used, L' ');
}
