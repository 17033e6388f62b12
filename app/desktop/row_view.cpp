/*
 * Shows a list of styled rows and tracks two indices: top, the first row on screen, and
 * currentRow, used only with a bar. Every change clamps them, then updateBar puts the scroll bar
 * in line and the view redraws. With a bar, keys and clicks go through moveTo and setCurrent,
 * which keep the current row in view and call onMoved when it changes; without one they only
 * scroll. The scroll bar and the wheel always just scroll, so the current row may leave the view.
 */
#include "app/desktop/row_view.h"

#include <algorithm>
#include <utility>

namespace {

// Rows moved by one notch of the mouse wheel.
constexpr int kWheelRows = 3;

}  // namespace

VRowView::VRowView(finalcut::FWidget* parent, bool with_bar) : finalcut::FWidget{parent}, withBar{with_bar} {
  // The bar reports its moves through cb_vbar.
  finalcut::initScrollbar(vbar, finalcut::Orientation::Vertical, this, &VRowView::cb_vbar);
  vbar->show();
  setFocusable();
}

// The last column belongs to the bar; a width of 0 or 1 leaves no text columns.
std::size_t VRowView::textColumns() const { return getWidth() > 1 ? getWidth() - 1 : 0; }
// At least one row, so paging and lastTop still work at height 0.
int VRowView::visibleRows() const { return std::max(static_cast<int>(getHeight()), 1); }
// The largest top that still fills the view: 10 rows in 4 visible give 6; fewer rows than visible
// give 0.
int VRowView::lastTop() const { return std::max(rowCount() - visibleRows(), 0); }

void VRowView::setRows(std::vector<ShownRow> new_rows) {
  rows = std::move(new_rows);
  // With no rows the current row is 0.
  currentRow = std::clamp(currentRow, 0, std::max(rowCount() - 1, 0));
  top = std::clamp(top, 0, lastTop());
  updateBar();
  if (isShown()) redraw();
}

void VRowView::setCurrent(int row) {
  // With 20 rows, 5 visible and top 0, setCurrent(7) sets top to 3, so row 7 is the last one
  // shown.
  currentRow = std::clamp(row, 0, std::max(rowCount() - 1, 0));
  if (currentRow < top) top = currentRow;
  if (currentRow >= top + visibleRows()) top = currentRow - visibleRows() + 1;
  top = std::clamp(top, 0, lastTop());
  updateBar();
  if (isShown()) {
    redraw();
    forceTerminalUpdate();
  }
}

void VRowView::scrollTo(int row) {
  top = std::clamp(row, 0, lastTop());
  updateBar();
  if (isShown()) {
    redraw();
    forceTerminalUpdate();
  }
}

// A move by the user: with a bar the current row moves, and the window hears of it.
void VRowView::moveTo(int row) {
  if (!withBar) {
    scrollTo(row);
    return;
  }
  const int before = currentRow;
  setCurrent(row);
  // No onMoved when the clamp left the row where it was (Up on the first row).
  if (currentRow != before && onMoved) onMoved();
}

void VRowView::adjustSize() {
  finalcut::FWidget::adjustSize();
  const auto width = std::max<std::size_t>(getWidth(), 2);
  // The bar sits in the last column at full height.
  vbar->setGeometry(finalcut::FPoint{static_cast<int>(width), 1}, finalcut::FSize{1, std::max<std::size_t>(getHeight(), 1)});
  if (withBar) {
    // After a resize the current row is clamped and scrolled back into view.
    setCurrent(currentRow);
  } else {
    top = std::clamp(top, 0, lastTop());
    updateBar();
  }
}

void VRowView::updateBar() {
  vbar->setRange(0, lastTop());
  vbar->setPageSize(std::max(rowCount(), 1), visibleRows());
  vbar->setSteps(1);
  vbar->setValue(top);
}

void VRowView::setRowColor(RowStyle style, bool is_current) {
  const auto& colors = getColorTheme();
  if (is_current) {
    // The current row's colour depends on focus, which is why focus changes redraw.
    if (hasFocus()) {
      setColor(colors->current_element_focus_fg, colors->current_element_focus_bg);
    } else {
      setColor(colors->current_element_fg, colors->current_element_bg);
    }
    return;
  }
  switch (style) {
    case RowStyle::heading: setColor(colors->dialog_emphasis_fg, colors->dialog_bg); return;
    case RowStyle::agree: setColor(finalcut::FColor::Green, colors->dialog_bg); return;
    case RowStyle::conflict: setColor(finalcut::FColor::Red, colors->dialog_bg); return;
    case RowStyle::plain: break;
  }
  setColor(colors->dialog_fg, colors->dialog_bg);
}

void VRowView::draw() {
  const std::size_t columns = textColumns();
  for (int y = 0; y < visibleRows(); ++y) {
    const int row = top + y;
    const bool exists = row < rowCount();
    // Rows past the end are drawn as plain blanks, never highlighted.
    setRowColor(exists ? rows[static_cast<std::size_t>(row)].style : RowStyle::plain, withBar && exists && row == currentRow);
    const std::wstring text = exists ? fitColumns(rows[static_cast<std::size_t>(row)].text, columns)
                                     : std::wstring(columns, L' ');
    print() << finalcut::FPoint{1, 1 + y} << finalcut::FString{text};
  }
  vbar->redraw();
}

void VRowView::onKeyPress(finalcut::FKeyEvent* event) {
  using finalcut::FKey;
  // Without a bar the keys move top instead of the current row.
  const int from = withBar ? currentRow : top;
  // A page is one row less than the view, so one row stays on screen: 10 visible rows page by 9.
  const int page = std::max(visibleRows() - 1, 1);
  switch (event->key()) {
    case FKey::Up: moveTo(from - 1); break;
    case FKey::Down: moveTo(from + 1); break;
    case FKey::Page_up: moveTo(from - page); break;
    case FKey::Page_down: moveTo(from + page); break;
    case FKey::Home:
    case FKey::Ctrl_page_up: moveTo(0); break;
    case FKey::End:
    // rowCount is past the end and is clamped to the last row, or to lastTop without a bar.
    case FKey::Ctrl_page_down: moveTo(rowCount()); break;
    case FKey::Return:
    case FKey::Enter:
      // With nothing to choose, Enter goes on to the window.
      if (!withBar || !onChosen || rows.empty()) {
        finalcut::FWidget::onKeyPress(event);
        return;
      }
      onChosen();
      break;
    default: finalcut::FWidget::onKeyPress(event); return;  // the window's keys
  }
  // Accepted keys go no further to the window.
  event->accept();
}

void VRowView::onWheel(finalcut::FWheelEvent* event) {
  if (event->getWheel() == finalcut::MouseWheel::Up) scrollTo(top - kWheelRows);
  else if (event->getWheel() == finalcut::MouseWheel::Down) scrollTo(top + kWheelRows);
}

void VRowView::onMouseDown(finalcut::FMouseEvent* event) {
  if (event->getButton() != finalcut::MouseButton::Left) return;
  if (!hasFocus()) setFocus();
  // getY counts from 1, so a click on the first line gives top.
  const int row = top + event->getY() - 1;
  if (withBar && row < rowCount()) {
    moveTo(row);
  }
  // Redrawn even without a move, to show the focus the click gave.
  redraw();
  forceTerminalUpdate();
}

void VRowView::onMouseDoubleClick(finalcut::FMouseEvent* event) {
  if (event->getButton() != finalcut::MouseButton::Left || !withBar || !onChosen) return;
  // onChosen gets no row; the window reads current().
  if (top + event->getY() - 1 < rowCount()) onChosen();
}

// The bar shows whether the keys come here.
void VRowView::onFocusIn(finalcut::FFocusEvent* event) {
  finalcut::FWidget::onFocusIn(event);
  redraw();
}

void VRowView::onFocusOut(finalcut::FFocusEvent* event) {
  finalcut::FWidget::onFocusOut(event);
  redraw();
}

// The bar moves only top; the current row stays where it is.
void VRowView::cb_vbar(const finalcut::FWidget*) {
  using Type = finalcut::FScrollbar::ScrollType;
  const int page = std::max(visibleRows() - 1, 1);
  switch (vbar->getScrollType()) {
    case Type::Jump: scrollTo(vbar->getValue()); break;
    case Type::StepBackward: scrollTo(top - 1); break;
    case Type::StepForward: scrollTo(top + 1); break;
    case Type::PageBackward: scrollTo(top - page); break;
    case Type::PageForward: scrollTo(top + page); break;
    case Type::WheelUp: scrollTo(top - kWheelRows); break;
    case Type::WheelDown: scrollTo(top + kWheelRows); break;
    default: break;
  }
}
