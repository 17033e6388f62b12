/*
 * Shows one pair of the review window's list in full, taking the pair from the review window each
 * time it fills its rows. The window and the review hold raw pointers to each other: each tells
 * the other when it goes, through detailGone and forgetReview, so that neither calls the other
 * after it is destroyed. Keys for moving and marking are passed to the review, which moves its bar
 * and then calls showPair back here.
 */
#include "app/desktop/pair_detail_window.h"

#include <algorithm>
#include <string>

#include "app/desktop/active_window.h"
#include "app/desktop/help_window.h"
#include "app/desktop/pair_review_window.h"

namespace {

constexpr int kHelpContext = 36;

std::string titleOf(const PairReviewList& list, int row, const PairEvidence& pair) {
  std::string title = "Pair " + std::to_string(row + 1) + " of " + std::to_string(list.shown().size()) +
                      ": score " + std::to_string(pair.score);
  if (pair.decision != Decision::undecided) title += std::string{", "} + decision_label(pair.decision);
  return title;
}

}  // namespace

VPairDetail::VPairDetail(finalcut::FWidget* parent, VPairReview* review)
    : finalcut::FDialog{"Pair", parent}, review{review} {
  setResizeable();
  setMinimumSize(finalcut::FSize{40, 8});
  // Takes the review window's place and size, so that it opens over the list.
  setGeometry(review->getPos(), review->getSize());
  setHelpContext(this, kHelpContext);
  placeControls();
  showPair();
}

VPairDetail::~VPairDetail() {
  // A review that called forgetReview is null here and is not told.
  if (review != nullptr) review->detailGone();
  clearHelpContext(this);
}

void VPairDetail::comeForward() {
  show();
  makeActiveWindow(this);
  raiseWindow();
  rows.setFocus();
  getRootWidget()->redraw();
}

void VPairDetail::placeControls() {
  // Width at least 40 and height at least 3: the rows fill every line but the last, which holds
  // the key hint.
  const auto width = std::max<std::size_t>(getClientWidth(), 40);
  const auto height = std::max<std::size_t>(getClientHeight(), 3);
  rows.setGeometry(finalcut::FPoint{1, 1}, finalcut::FSize{width, height - 1});
  keyHint.setGeometry(finalcut::FPoint{1, static_cast<int>(height)}, finalcut::FSize{width, 1});
}

void VPairDetail::adjustSize() {
  finalcut::FDialog::adjustSize();
  placeControls();
  // The text columns follow the width, so the rows are laid out anew, but the scroll position is
  // kept.
  fillRows();
}

void VPairDetail::fillRows() {
  if (review == nullptr) return;
  const std::optional<std::size_t> place = review->currentPlace();
  if (!place) {
    rows.setRows({});
    return;
  }
  const PairEvidence& pair = review->pairs().pair(*place);
  // The title counts from 1: current row 2 of 12 shown, score 85, gives "Pair 3 of 12: score 85",
  // followed by the decision's label once the pair is decided.
  setText(finalcut::FString{titleOf(review->pairs(), review->currentRow(), pair)});
  rows.setRows(pairDetailRows(pair, rows.textColumns()));
}

void VPairDetail::showPair() {
  fillRows();
  rows.scrollTo(0);
  // The constructor calls this before the window is shown, so drawing waits until then.
  if (isShown()) {
    redraw();
    forceTerminalUpdate();
  }
}

void VPairDetail::onKeyPress(finalcut::FKeyEvent* event) {
  using finalcut::FKey;
  if (review == nullptr) {
    finalcut::FDialog::onKeyPress(event);
    return;
  }
  const FKey key = event->key();
  // The review moves its bar and calls showPair here, so the new pair appears without more work in
  // this window.
  if (key == FKey::Left || key == FKey::Right) {
    review->moveBy(key == FKey::Left ? -1 : 1);
  } else if (!review->markKey(key)) {
    finalcut::FDialog::onKeyPress(event);
    return;
  }
  // A key that was used is accepted, so the dialog does not handle it again.
  event->accept();
}
