/*
 * Builds the two modeless progress windows and keeps them in file-level pointers: the conversion
 * window lives as long as a VProgressWindow object, the compare window from compare_window_open to
 * compare_window_close. Each window is built in full inside a unique_ptr, then released into its
 * global and shown. Conversion progress is drawn as it comes (setText), while compare fields take
 * text through show_progress_field (keepText marks them stale) and reach the screen only when
 * refresh_compare_window draws the stale ones and flushes. Field pointers are cleared before their
 * window is deleted, so a late message finds null instead of a field.
 */
#include "app/desktop/progress_windows.h"

#include <memory>

#include "app/desktop/compare_run.h"
#include "app/desktop/active_window.h"
#include "app/desktop/placement.h"

namespace {

// A window that is shown and then left alone: the work goes on while it stands there, and it
// goes when the work ends, not before (the engine writes into its fields until then).
class ProgressDialog final : public finalcut::FDialog {
 public:
  ProgressDialog(const char* title, finalcut::FWidget* parent) : finalcut::FDialog{title, parent} {}

  // Writes every change of the screen out now (the toolkit would wait for its event loop).
  void flushNow() const { forceTerminalUpdate(); }

 private:
  // A close request is refused: the window stays until the work that opened it ends.
  void onClose(finalcut::FCloseEvent* event) override {
    event->ignore();
    refuse_while_comparing(this);
  }
};

// Each pointer is null while its window is off the desktop; the compare window and its three
// fields are set and cleared together.
ProgressDialog* g_compare_window = nullptr;
VDynamicText* g_percent_field = nullptr;
VDynamicText* g_their_relative_field = nullptr;
VDynamicText* g_your_relative_field = nullptr;

ProgressDialog* g_conversion_window = nullptr;
VFileProgressText* g_conversion_field = nullptr;

// The unique_ptr holds the dialog only while it is being filled; the caller releases it into a
// global.
std::unique_ptr<ProgressDialog> newProgressDialog(const char* title, DesktopRect rect) {
  auto dialog = std::make_unique<ProgressDialog>(title, finalcut::FWidget::getMainWidget());
  placeOnDesktop(dialog.get(), rect);
  return dialog;
}

// No pointer is kept to a label: it lives as a child of the dialog.
void addLabel(finalcut::FDialog* dialog, const char* text, DesktopRect rect) {
  placeInDialog(new VDynamicText{text, dialog}, rect);
}

template <typename Field>
Field* addField(Field* field, DesktopRect rect) {
  placeInDialog(field, rect);
  return field;
}

// A progress window only shows: the window the user works in stays the active one.
void bringToScreen(ProgressDialog* dialog) {
  const KeepActiveWindow keep_active;
  dialog->show();
  dialog->redraw();
  // Needed because no turn of the event loop follows before the work starts.
  dialog->flushNow();
}

// Takes a progress window off the desktop at once (the toolkit's own close would wait for the
// next turn of its event loop, which a conversion does not give it).
void destroyWindow(ProgressDialog*& window) {
  // A second call, or one before any window was made, does nothing.
  if (window == nullptr) return;
  window->hide();
  window->flushNow();
  delete window;
  // Reset through the reference so that compare_window_is_open and later calls see the window
  // gone.
  window = nullptr;
}

}  // namespace

VDynamicText::VDynamicText(const std::string& text, finalcut::FWidget* parent)
    : finalcut::FWidget{parent}, shown{text} {
  // Text only: Tab never stops here.
  unsetFocusable();
}

void VDynamicText::setText(const std::string& text) {
  shown = text;
  // A hidden field just keeps the text and shows it when it is next drawn.
  if (!isShown()) return;
  redraw();
  forceTerminalUpdate();
}

void VDynamicText::keepText(const char* text) {
  // The same text leaves the field clean, so drawStale skips a redraw.
  if (shown == text) return;
  shown = text;
  stale = true;
}

void VDynamicText::drawStale() {
  if (!stale) return;
  stale = false;
  if (isShown()) redraw();
}

void VDynamicText::draw() {
  useParentWidgetColor();
  const std::size_t width = getWidth();
  finalcut::FString line{shown};
  // Cut by screen columns, not bytes, so a wide character counts as two.
  if (finalcut::getColumnWidth(line) > width) line = finalcut::getColumnSubString(line, 1, width);
  const std::size_t used = finalcut::getColumnWidth(line);
  // The padding blanks what a longer text left: after "100" in three columns, "7" prints with two
  // blanks.
  print() << finalcut::FPoint{1, 1} << line << finalcut::FString{width - used, L' '};
}

VFileProgressText::VFileProgressText(finalcut::FWidget* parent) : VDynamicText{"0", parent} {}

std::int32_t VFileProgressText::percentOf(std::int64_t position, std::int64_t length) {
  // A zero or negative length gives 0 instead of a division by zero.
  if (length <= 0 || position < 0) return 0;
  // For example position 512 of length 2048 gives 51200 / 2048 = 25.
  return static_cast<std::int32_t>(position * 100 / length);
}

void VFileProgressText::showPercent(std::int32_t percent) {
  // lastPercent starts at 0 to match the field's first text "0".
  if (percent == lastPercent) return;
  lastPercent = percent;
  setText(std::to_string(percent));
}

VProgressWindow::VProgressWindow() {
  // The rectangle is 32 wide and 7 high, so the dialog goes to (41, 14) with size 32 x 8.
  auto window = newProgressDialog("GEDCOM To DataBase", {40, 14, 72, 21});
  addLabel(window.get(), "Percent Completed:", {5, 3, 23, 4});
  g_conversion_field = addField(new VFileProgressText{window.get()}, {24, 3, 27, 4});
  g_conversion_window = window.release();
  bringToScreen(g_conversion_window);
}

void VProgressWindow::showPercent(std::int32_t percent) {
  // Null when no conversion window exists, so the call does nothing.
  if (g_conversion_field != nullptr) g_conversion_field->showPercent(percent);
}

VProgressWindow::~VProgressWindow() {
  g_conversion_field = nullptr;
  destroyWindow(g_conversion_window);
}

void compare_window_open() {
  auto window = newProgressDialog("Searching For A Match", {7, 13, 77, 22});
  addLabel(window.get(), "Percent Completed:", {20, 2, 38, 3});
  // Three columns, enough for "100".
  g_percent_field = addField(new VDynamicText{" ", window.get()}, {39, 2, 42, 3});
  addLabel(window.get(), "Their Relative:", {3, 4, 18, 5});
  g_their_relative_field = addField(new VDynamicText{" ", window.get()}, {20, 4, 66, 5});
  addLabel(window.get(), "Your Relative:", {4, 6, 18, 7});
  g_your_relative_field = addField(new VDynamicText{" ", window.get()}, {20, 6, 65, 7});
  g_compare_window = window.release();
  bringToScreen(g_compare_window);
}

void compare_window_close() {
  g_percent_field = g_their_relative_field = g_your_relative_field = nullptr;
  destroyWindow(g_compare_window);
}

bool compare_window_is_open() { return g_compare_window != nullptr; }

void show_progress_field(MessageChannel channel, const char* text) {
  VDynamicText* field = channel == mcPercent         ? g_percent_field
                        : channel == mcTheirRelative ? g_their_relative_field
                        : channel == mcYourRelative  ? g_your_relative_field
                                                     : nullptr;
  if (field != nullptr) field->keepText(text);
}

void refresh_compare_window() {
  if (g_compare_window == nullptr) return;
  // No null test is needed: the three fields are non-null whenever the window is.
  for (VDynamicText* field : {g_percent_field, g_their_relative_field, g_your_relative_field}) field->drawStale();
  g_compare_window->flushNow();
}
