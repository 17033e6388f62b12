/*
 * Shows a text file in a scrolling window. VFileViewer draws the visible rows from the scroll
 * position (top, left), fetching them line by line from its paged collection, and keeps two scroll
 * bars in step with that position. Every move, by key, wheel or bar, goes through scrollTo, which
 * clamps it. VFileWindow sizes the viewer to its client area. The file name and position can be
 * written to a stream and read back into a new window.
 */
#include "app/desktop/file_viewer.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "app/desktop/display_text.h"
#include "app/desktop/message_box.h"

namespace {

// Each new viewer window takes the next number; the first one shows none in its title.
int g_window_number = 0;

// Numbers count up for the program's life: the third window over "a.txt" is titled "2 a.txt".
std::string window_title(const std::string& file_name) {
  const int number = g_window_number++;
  return number == 0 ? file_name : std::to_string(number) + " " + file_name;
}

}  // namespace

// Errors from the line collection are shown in a message box through reportError.
VFileViewer::VFileViewer(const std::string& file_name, finalcut::FWidget* parent)
    : finalcut::FWidget{parent},
      fileName{file_name},
      lines{file_name, kPageSize, [this](const char* text) { reportError(text); }} {
  finalcut::initScrollbar(vbar, finalcut::Orientation::Vertical, this, &VFileViewer::cb_vbar);
  finalcut::initScrollbar(hbar, finalcut::Orientation::Horizontal, this, &VFileViewer::cb_hbar);
  vbar->show();
  hbar->show();
  setFocusable();
}

void VFileViewer::reportError(const char* text) {
  // The application object takes one child only (the main widget): the box belongs to the desktop.
  finalcut::FWidget* owner = getMainWidget() != nullptr ? getMainWidget() : getParentWidget();
  showMessage(owner, "Error", text);
}

// One column and one row go to the scroll bars: an 80 by 25 viewer shows 79 columns and 24 rows.
int VFileViewer::textColumns() const { return std::max(static_cast<int>(getWidth()) - 1, 0); }
int VFileViewer::textRows() const { return std::max(static_cast<int>(getHeight()) - 1, 0); }
// The largest top that still fills the view, e.g. 100 lines in 24 rows gives 76; a file shorter
// than the view gives 0.
int VFileViewer::lastTop() const { return std::max(lines.lineCount() - textRows(), 0); }
int VFileViewer::lastLeft() const { return std::max(lines.maxWidth() - textColumns(), 0); }

void VFileViewer::adjustSize() {
  finalcut::FWidget::adjustSize();
  // At least 2, so that width - 1 and height - 1 cannot wrap round below zero in the unsigned
  // size.
  const auto width = std::max<std::size_t>(getWidth(), 2);
  const auto height = std::max<std::size_t>(getHeight(), 2);
  vbar->setGeometry(finalcut::FPoint{static_cast<int>(width), 1}, finalcut::FSize{1, height - 1});
  hbar->setGeometry(finalcut::FPoint{1, static_cast<int>(height)}, finalcut::FSize{width - 1, 1});
  // A bigger view may leave the old position past the end.
  top = std::clamp(top, 0, lastTop());
  left = std::clamp(left, 0, lastLeft());
  updateBars();
}

void VFileViewer::updateBars() {
  vbar->setRange(0, lastTop());
  vbar->setPageSize(std::max(lines.lineCount(), 1), std::max(textRows(), 1));
  vbar->setSteps(1);
  vbar->setValue(top);
  hbar->setRange(0, lastLeft());
  hbar->setPageSize(std::max(lines.maxWidth(), 1), std::max(textColumns(), 1));
  hbar->setSteps(1);
  hbar->setValue(left);
}

void VFileViewer::draw() {
  const auto& colors = getColorTheme();
  setColor(colors->dialog_fg, colors->dialog_bg);
  const int columns = textColumns();
  for (int row = 0; row < textRows(); ++row) {
    // Each row is padded with blanks to the full width, so that text from a previous position is
    // overwritten.
    std::wstring shown(static_cast<std::size_t>(columns), L' ');
    // Rows past the last line stay blank (the collection would give the last line again).
    const char* text = top + row < lines.lineCount() ? lines.at(top + row) : nullptr;
    if (text != nullptr) {
      const std::wstring line = displayText(text);
      for (int column = 0; column < columns && static_cast<std::size_t>(left + column) < line.size(); ++column)
        shown[static_cast<std::size_t>(column)] = line[static_cast<std::size_t>(left + column)];
    }
    print() << finalcut::FPoint{1, 1 + row} << finalcut::FString{shown};
  }
  vbar->redraw();
  hbar->redraw();
}

void VFileViewer::scrollTo(int x, int y) {
  const int new_left = std::clamp(x, 0, lastLeft());
  const int new_top = std::clamp(y, 0, lastTop());
  // The bars are set even when the position is unchanged, so that a bar moved past the end snaps
  // back to the clamped value.
  vbar->setValue(new_top);
  hbar->setValue(new_left);
  if (new_left == left && new_top == top) return;
  left = new_left;
  top = new_top;
  redraw();
  forceTerminalUpdate();
}

void VFileViewer::onKeyPress(finalcut::FKeyEvent* event) {
  using finalcut::FKey;
  const int rows = std::max(textRows(), 1);
  switch (event->key()) {
    case FKey::Up: scrollTo(left, top - 1); break;
    case FKey::Down: scrollTo(left, top + 1); break;
    case FKey::Page_up: scrollTo(left, top - rows); break;
    case FKey::Page_down: scrollTo(left, top + rows); break;
    case FKey::Ctrl_page_up:
    case FKey::Home:
    case FKey::Ctrl_home: scrollTo(0, 0); break;
    case FKey::Ctrl_page_down:
    case FKey::End:
    // End and its kin go to the last page at column 0.
    case FKey::Ctrl_end: scrollTo(0, lastTop()); break;
    case FKey::Left: scrollTo(left - 1, top); break;
    case FKey::Right: scrollTo(left + 1, top); break;
    default: finalcut::FWidget::onKeyPress(event); return;  // let the window and menus see it
  }
  event->accept();
}

void VFileViewer::onWheel(finalcut::FWheelEvent* event) {
  constexpr int kWheelLines = 5;
  if (event->getWheel() == finalcut::MouseWheel::Up) scrollTo(left, top - kWheelLines);
  else if (event->getWheel() == finalcut::MouseWheel::Down) scrollTo(left, top + kWheelLines);
}

void VFileViewer::onMouseDown(finalcut::FMouseEvent* event) {
  // A click into the text takes the keyboard, as the window's only control.
  if (event->getButton() == finalcut::MouseButton::Left && !hasFocus()) {
    setFocus();
    redraw();
    forceTerminalUpdate();
  }
}

// Turns the bar's last action into a wanted position, which scrollTo then clamps; e.g. PageForward
// from top 70 with 24 rows asks for 94 and gets lastTop.
int VFileViewer::followBar(const finalcut::FScrollbar& bar, int current, int page) {
  using Type = finalcut::FScrollbar::ScrollType;
  switch (bar.getScrollType()) {
    case Type::Jump: return bar.getValue();
    case Type::StepBackward: return current - 1;
    case Type::StepForward: return current + 1;
    case Type::PageBackward: return current - page;
    case Type::PageForward: return current + page;
    case Type::WheelUp: return current - 5;
    case Type::WheelDown: return current + 5;
    default: return current;
  }
}

void VFileViewer::cb_vbar(const finalcut::FWidget*) {
  scrollTo(left, followBar(*vbar, top, std::max(textRows(), 1)));
}

void VFileViewer::cb_hbar(const finalcut::FWidget*) {
  scrollTo(followBar(*hbar, left, std::max(textColumns(), 1)), top);
}

// window_title runs in the initializer, so each window built takes the next number, even one read
// from a stream.
VFileWindow::VFileWindow(const std::string& file_name, finalcut::FWidget* parent)
    : finalcut::FDialog{window_title(file_name), parent}, viewer{file_name, this} {
  const finalcut::FWidget* root = getRootWidget();
  setResizeable();
  setMinimumSize(finalcut::FSize{16, 6});
  // Window positions count from the row under the menu bar; the root's client size leaves out the
  // menu bar and the status line.
  setGeometry(finalcut::FPoint{1, 1}, finalcut::FSize{root->getClientWidth(), root->getClientHeight()});
  placeViewer();
  viewer.setFocus();
}

void VFileWindow::placeViewer() {
  viewer.setGeometry(finalcut::FPoint{1, 1}, finalcut::FSize{getClientWidth(), getClientHeight()});
}

void VFileWindow::adjustSize() {
  finalcut::FDialog::adjustSize();
  placeViewer();
}

// The stream's record: the name "VFileViewer", then the file name's length and bytes, then the
// scroll position (column and line), blank-separated.
namespace {
constexpr const char* kStreamName = "VFileViewer";
}  // namespace

void VFileViewer::write(std::ostream& out) const {
  out << kStreamName << ' ' << fileName.size() << ' ' << fileName << ' ' << left << ' ' << top << '\n';
}

std::string VFileViewer::readFileName(std::istream& in, finalcut::FPoint* delta) {
  std::string name;
  std::size_t length = 0;
  // Any mismatch gives an empty name; get() takes the one blank after the length, so that the read
  // starts at the name's first byte. delta is written only once the whole record has been read.
  if (!(in >> name) || name != kStreamName || !(in >> length) || in.get() != ' ') return {};
  std::string file_name(length, '\0');
  int x = 0;
  int y = 0;
  if (!in.read(file_name.data(), static_cast<std::streamsize>(length)) || !(in >> x >> y)) return {};
  *delta = finalcut::FPoint{x, y};
  return file_name;
}

VFileWindow* VFileWindow::read(std::istream& in, finalcut::FWidget* parent) {
  finalcut::FPoint delta{};
  const std::string file_name = VFileViewer::readFileName(in, &delta);
  // An empty name, from a bad record or a zero length, yields no window.
  if (file_name.empty()) return nullptr;
  auto* window = new VFileWindow{file_name, parent};
  // Clamped against the file as scanned now, so a shorter file leaves the view at its end.
  window->viewer.scrollTo(delta.getX(), delta.getY());
  return window;
}
