// A pair side by side: every field of both persons in two columns (label, yours, theirs), the
// fields that agree marked "=" and drawn in green, those that conflict marked "!" and drawn in
// red, then the rules that held with their weights. It shows the review window's current pair:
// S, N, U and C mark it as they do in the list and the next undecided pair follows; Left and
// Right go to the pair before and after; the other keys scroll.
#pragma once

#include <final/final.h>

#include "app/desktop/progress_windows.h"
#include "app/desktop/row_view.h"

class VPairReview;

class VPairDetail final : public finalcut::FDialog {
 public:
  // Over the review window, on its current pair.
  VPairDetail(finalcut::FWidget* parent, VPairReview* review);
  ~VPairDetail() override;
  VPairDetail(const VPairDetail&) = delete;
  VPairDetail& operator=(const VPairDetail&) = delete;

  // Shows the review's current pair from its first row.
  void showPair();
  void comeForward();
  // The review window is going: this window goes too, and must not call it.
  void forgetReview() { review = nullptr; }

 protected:
  void adjustSize() override;
  void onKeyPress(finalcut::FKeyEvent* event) override;

 private:
  void placeControls();
  void fillRows();

  VPairReview* review;
  VRowView rows{this, false};
  VDynamicText keyHint{"S Same  N Not same  U Unsure  C Clear  Left/Right Pair  Esc List", this};
};
