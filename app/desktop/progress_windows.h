// The two progress windows: "GEDCOM To DataBase" while a GEDCOM file is converted and
// "Searching For A Match" while two databases are compared. Both are modeless: they are drawn
// when they appear and then only their fields change while the engine works.
#pragma once

#include <final/final.h>

#include <cstdint>
#include <string>

#include "app/message_sink.h"

// A one-line text that the program changes while it works. The text is printed as it stands (an
// "&" is no hotkey marker) and the rest of the line is blanked, so a shorter text leaves nothing
// of a longer one behind.
class VDynamicText : public finalcut::FWidget {
 public:
  VDynamicText(const std::string& text, finalcut::FWidget* parent);

  const std::string& text() const { return shown; }
  // Takes the new text and brings it to the screen at once.
  void setText(const std::string& text);
  // Takes the new text; it reaches the screen with the next drawStale().
  void keepText(const char* text);
  // Draws the text kept since the last drawing, if it differs from what the screen shows.
  void drawStale();

 protected:
  void draw() override;

 private:
  std::string shown;
  bool stale = false;
};

// The percentage of a file read so far, as whole digits without a sign or "%".
class VFileProgressText : public VDynamicText {
 public:
  explicit VFileProgressText(finalcut::FWidget* parent);

  // Shows the percentage, when it differs from the one shown.
  void showPercent(std::int32_t percent);

  // position x 100 / length in 64 bits: files of any size give 0 to 100.
  static std::int32_t percentOf(std::int64_t position, std::int64_t length);

 private:
  std::int32_t lastPercent = 0;
};

// The "GEDCOM To DataBase" window, shown for the length of one conversion.
class VProgressWindow {
 public:
  VProgressWindow();
  ~VProgressWindow();
  VProgressWindow(const VProgressWindow&) = delete;
  VProgressWindow& operator=(const VProgressWindow&) = delete;

  void showPercent(std::int32_t percent);
};

// The "Searching For A Match" window around one compare: channels 5, 6 and 7 reach its fields
// while it exists.
void compare_window_open();
void compare_window_close();
bool compare_window_is_open();

// A channel's text goes into its field (nothing when the window is not there) and reaches the
// screen with the next refresh_compare_window.
void show_progress_field(MessageChannel channel, const char* text);
void refresh_compare_window();
