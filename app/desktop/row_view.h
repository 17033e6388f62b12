// A scrolling view of rows of text that the window gives it whole (the review's list of pairs, a
// pair side by side), each drawn in the colour of its style. With a bar, one row is the current
// one: the arrow keys, PgUp/PgDn, Home/End and the mouse move it, and Enter or a double click
// chooses it. Without one they scroll. Every other key goes on to the window.
#pragma once

#include <final/final.h>

#include <functional>
#include <vector>

#include "app/desktop/pair_review_text.h"

class VRowView : public finalcut::FWidget {
 public:
  VRowView(finalcut::FWidget* parent, bool with_bar);

  // The columns a row should fill (the view's width less its scroll bar).
  std::size_t textColumns() const;
  // New rows; the current row and the scroll position stay where they can.
  void setRows(std::vector<ShownRow> new_rows);
  int rowCount() const { return static_cast<int>(rows.size()); }

  int current() const { return currentRow; }
  // Makes the row current (clamped) and scrolls it into view.
  void setCurrent(int row);
  // Scrolls so that the row is at the top (clamped).
  void scrollTo(int row);

  std::function<void()> onMoved;   // the current row changed
  std::function<void()> onChosen;  // Enter or a double click on a row

 protected:
  void adjustSize() override;
  void draw() override;
  void onKeyPress(finalcut::FKeyEvent* event) override;
  void onWheel(finalcut::FWheelEvent* event) override;
  void onMouseDown(finalcut::FMouseEvent* event) override;
  void onMouseDoubleClick(finalcut::FMouseEvent* event) override;
  void onFocusIn(finalcut::FFocusEvent* event) override;
  void onFocusOut(finalcut::FFocusEvent* event) override;

 private:
  int visibleRows() const;
  int lastTop() const;
  void moveTo(int row);
  void updateBar();
  void cb_vbar(const finalcut::FWidget*);
  void setRowColor(RowStyle style, bool is_current);

  finalcut::FScrollbarPtr vbar{};
  std::vector<ShownRow> rows;
  bool withBar;
  int top = 0;
  int currentRow = 0;
};
