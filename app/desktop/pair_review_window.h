// The review of the pairs the last compare found (Out.tsv beside the report): a window listing them
// one a row (score, decision, each person's name and birth date), in the order of their scores, of
// your persons' names or of their birth dates (O switches), narrowed by a search for a name (F).
// Enter shows the current pair side by side (pair_detail_window.h). S, N and U mark it Same, Not
// same or Unsure, C clears its mark: each decision is written to decisions.tsv at once, and the bar
// moves on to the next undecided pair. E exports the pairs as tsv, csv, json or html.
#pragma once

#include <final/final.h>

#include <optional>

#include "app/desktop/pair_review_list.h"
#include "app/desktop/progress_windows.h"
#include "app/desktop/row_view.h"

class VPairDetail;

class VPairReview final : public finalcut::FDialog {
 public:
  VPairReview(finalcut::FWidget* parent, PairReviewList pairs);
  ~VPairReview() override;
  VPairReview(const VPairReview&) = delete;
  VPairReview& operator=(const VPairReview&) = delete;

  // Brings the window in front of every other one, with the keys going to the list.
  void comeForward();

  // What the side-by-side window shows and does: the current pair, its row among those shown,
  // and the review's keys, which act on the current pair and move the bar as they do here.
  const PairReviewList& pairs() const { return list; }
  std::optional<std::size_t> currentPlace() const;
  int currentRow() const { return rows.current(); }
  // S, N, U and C mark the current pair (and move on); false for any other key.
  bool markKey(finalcut::FKey key);
  // Moves the bar by that many rows (within the list).
  void moveBy(int count);
  // The side-by-side window is going.
  void detailGone() { detail = nullptr; }

 protected:
  void adjustSize() override;
  void onKeyPress(finalcut::FKeyEvent* event) override;
  void onClose(finalcut::FCloseEvent* event) override;

 private:
  void placeControls();
  void refreshRows();
  void showCurrent(std::size_t place);
  void moved();
  void decide(Decision decision);
  void nextOrder();
  void searchChanged();
  void leaveSearch(bool clear);
  void exportPairs();
  void openDetail();
  void showError(const std::string& text);

  PairReviewList list;
  VPairDetail* detail = nullptr;  // the side-by-side window, while it is there
  VDynamicText findLabel{"Find:", this};
  finalcut::FLineEdit findInput{this};
  VDynamicText heading{"", this};
  VDynamicText columnHeadings{"", this};
  VRowView rows{this, true};
  VDynamicText keyHint{"", this};
};

// From the menu: the review of the last compare's pairs (the open one comes forward). A box says
// so when there are none: no compare yet, or none reached the threshold.
void showPairReview(finalcut::FWidget* desktop);

// After a compare: the review windows of the pairs before go, and one opens on the new pairs when
// there are any.
void reopenPairReview(const std::string& report_path);
