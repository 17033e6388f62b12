/*
 * Runs the pair review window: a PairReviewList taken by value when the window is built, a row
 * view showing its shown pairs, a find line and key hints. Keys and search changes change the
 * list, then refreshRows rebuilds the text rows, and moved() tells the side-by-side window, if
 * open, to show the pair now under the bar. The bar is tracked by place rather than row across
 * reorders and searches, so the same pair stays current while it is shown. The free functions open
 * a review, or bring one forward, from the menu and after each compare.
 */
#include "app/desktop/pair_review_window.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/desktop/active_window.h"
#include "app/desktop/compare_run.h"
#include "app/desktop/export_dialog.h"
#include "app/desktop/help_window.h"
#include "app/desktop/message_box.h"
#include "app/desktop/pair_detail_window.h"
#include "match/database_compare.h"

namespace {

constexpr int kHelpContext = 35;
constexpr const char kReportPath[] = "Out.STD";
// The report's title bar and its first line stay in sight above the window, so that the report
// opened by the same compare shows too.
constexpr int kReportRowsShown = 3;
constexpr int kFindColumn = 7;
constexpr std::size_t kFindWidth = 28;

constexpr const char kListKeys[] = "Enter Open  S Same  N Not same  U Unsure  C Clear  O Order  F Find  E Export";
constexpr const char kReadOnlyKeys[] = "Enter Open  O Order  F Find  E Export  (marks cannot be saved)";
constexpr const char kFindKeys[] = "Type a name  Enter or Down: to the list  Esc: the search cleared";

std::string asciiText(const std::wstring& text) {
  std::string narrow;
  // Every character outside ASCII becomes '?'.
  for (const wchar_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return narrow;
}

// The letter a key stands for, in lower case; 0 for any other key.
char letterOf(finalcut::FKey key) {
  const auto code = static_cast<std::uint32_t>(key);
  // Codes below 0x80 are lowered, so 'S' and 's' both give 's'; '/' gives itself.
  return code < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(code))) : '\0';
}

RowStyle styleOf(Decision decision) {
  switch (decision) {
    case Decision::same: return RowStyle::agree;
    // Only Same and Not same are coloured; Unsure rows look like undecided ones.
    case Decision::not_same: return RowStyle::conflict;
    case Decision::unsure:
    case Decision::undecided: break;
  }
  return RowStyle::plain;
}

std::vector<VPairReview*> openReviews() {
  std::vector<VPairReview*> found;
  // Looks only at the main widget's direct children, and only those shown.
  if (finalcut::FWidget* desktop = finalcut::FWidget::getMainWidget()) {
    for (auto* child : desktop->getChildren()) {
      auto* review = dynamic_cast<VPairReview*>(child);
      if (review != nullptr && review->isShown()) found.push_back(review);
    }
  }
  return found;
}

// Opens a review window on the pairs of the report; quiet, it says nothing when there are none.
void openReview(const std::string& report_path, bool quiet) {
  finalcut::FWidget* desktop = finalcut::FWidget::getMainWidget();
  PairReviewList list;
  std::string error;
  if (!list.loadPairs(evidence_path_for(report_path), &error)) {
    // When quiet, only the missing-file case is silenced; an evidence file that cannot be read is
    // still reported as an error.
    if (!quiet || error != kNoPairsFileText) {
      showMessage(desktop, error == kNoPairsFileText ? "Information" : "Error", error);
    }
    return;
  }
  if (list.pairCount() == 0) {
    if (!quiet) showMessage(desktop, "Information", kNoPairsText);
    return;
  }
  std::string decisions_error;
  const bool decisions_read = list.loadDecisions(decisions_path_beside(DatabaseFiles("yourDB")), &decisions_error);
  // The window opens even when the decisions file is damaged: the list then cannot decide, and its
  // key hint leaves out the marks.
  auto* window = new VPairReview{desktop, std::move(list)};
  window->comeForward();
  if (!decisions_read) {
    showMessage(desktop, "Error",
                decisions_error + ". The pairs can be reviewed, but no mark is saved until the file is mended or moved away.");
    // Brought forward again, so the keys go back to the list once the message box is gone.
    window->comeForward();
  }
}

}  // namespace

VPairReview::VPairReview(finalcut::FWidget* parent, PairReviewList pairs)
    : finalcut::FDialog{"Review Pairs", parent}, list{std::move(pairs)} {
  const finalcut::FWidget* root = getRootWidget();
  const std::size_t height = root->getClientHeight();
  // A root client height of 19 or more leaves the report's top rows in sight; on a smaller screen
  // the window takes all of it.
  const int shown_above = height >= 16 + kReportRowsShown ? kReportRowsShown : 0;
  setResizeable();
  setMinimumSize(finalcut::FSize{40, 8});
  setGeometry(finalcut::FPoint{1, 1 + shown_above},
              finalcut::FSize{root->getClientWidth(), height - static_cast<std::size_t>(shown_above)});
  findInput.unsetShadow();
  findInput.addCallback("changed", this, &VPairReview::searchChanged);
  findInput.addCallback("activate", [this] { leaveSearch(false); });
  rows.onMoved = [this] { moved(); };
  rows.onChosen = [this] { openDetail(); };
  keyHint.setText(list.canDecide() ? kListKeys : kReadOnlyKeys);
  setHelpContext(this, kHelpContext);
  placeControls();
  refreshRows();
  // Selects the first row, if any, before the rows get the keys.
  rows.setCurrent(0);
  rows.setFocus();
}

VPairReview::~VPairReview() {
  // Stops the side-by-side window from calling back into this one after it is destroyed.
  if (detail != nullptr) detail->forgetReview();
  clearHelpContext(this);
}

void VPairReview::comeForward() {
  show();
  makeActiveWindow(this);
  raiseWindow();
  rows.setFocus();
  getRootWidget()->redraw();
}

void VPairReview::adjustSize() {
  finalcut::FDialog::adjustSize();
  placeControls();
  refreshRows();
}

void VPairReview::placeControls() {
  const auto width = static_cast<std::size_t>(std::max<std::size_t>(getClientWidth(), 40));
  const auto height = static_cast<std::size_t>(std::max<std::size_t>(getClientHeight(), 5));
  findLabel.setGeometry(finalcut::FPoint{1, 1}, finalcut::FSize{5, 1});
  findInput.setGeometry(finalcut::FPoint{kFindColumn, 1}, finalcut::FSize{kFindWidth, 1});
  // The find field covers columns 7 to 34, so the heading starts at column 37; on an 80-column
  // window it gets 44 columns.
  const int heading_column = kFindColumn + static_cast<int>(kFindWidth) + 2;
  heading.setGeometry(finalcut::FPoint{heading_column, 1},
                      finalcut::FSize{width - static_cast<std::size_t>(heading_column) + 1, 1});
  columnHeadings.setGeometry(finalcut::FPoint{1, 2}, finalcut::FSize{width, 1});
  rows.setGeometry(finalcut::FPoint{1, 3}, finalcut::FSize{width, height - 3});
  keyHint.setGeometry(finalcut::FPoint{1, static_cast<int>(height)}, finalcut::FSize{width, 1});
}

std::optional<std::size_t> VPairReview::currentPlace() const {
  // A negative row from an empty view also becomes a huge size_t, so it gives nullopt as well.
  const auto row = static_cast<std::size_t>(rows.current());
  if (row >= list.shown().size()) return std::nullopt;
  return list.shown()[row];
}

// The rows anew from the list (after a decision, a new order or search, a new width).
void VPairReview::refreshRows() {
  const std::size_t columns = rows.textColumns();
  std::vector<ShownRow> shown;
  for (const std::size_t place : list.shown()) {
    const PairEvidence& pair = list.pair(place);
    shown.push_back({pairListRow(pair, columns), styleOf(pair.decision)});
  }
  rows.setRows(std::move(shown));
  columnHeadings.setText(asciiText(pairListHeading(columns)));
  heading.setText(list.heading());
}

void VPairReview::showCurrent(std::size_t place) {
  const std::optional<std::size_t> row = list.rowOf(place);
  // A pair hidden by the search sends the bar to the top row.
  rows.setCurrent(row ? static_cast<int>(*row) : 0);
  moved();
}

void VPairReview::moved() {
  if (detail != nullptr) detail->showPair();
}

void VPairReview::moveBy(int count) {
  rows.setCurrent(rows.current() + count);
  moved();
}

bool VPairReview::markKey(finalcut::FKey key) {
  switch (letterOf(key)) {
    case 's': decide(Decision::same); return true;
    case 'n': decide(Decision::not_same); return true;
    case 'u': decide(Decision::unsure); return true;
    case 'c': decide(Decision::undecided); return true;
    default: return false;
  }
}

void VPairReview::decide(Decision decision) {
  const std::optional<std::size_t> place = currentPlace();
  if (!place) return;
  std::string error;
  if (!list.decide(*place, decision, &error)) {
    showError(list.canDecide() ? error : error + ". No mark is saved until the file is mended or moved away.");
    return;
  }
  refreshRows();
  // A mark taken back leaves the bar where it is; a decision moves on to what is left to decide.
  if (decision != Decision::undecided) {
    // The search starts after the current row and wraps round. With rows 0 to 3 and row 3 the only
    // undecided one, deciding row 1 moves the bar to 3. When nothing is left undecided, the bar
    // stays.
    if (const auto next = list.nextUndecidedRow(static_cast<std::size_t>(rows.current()))) {
      rows.setCurrent(static_cast<int>(*next));
    }
  }
  moved();
}

void VPairReview::nextOrder() {
  // The place is read before the order changes, so the same pair stays under the bar afterwards.
  const std::optional<std::size_t> place = currentPlace();
  list.nextOrder();
  refreshRows();
  if (place) showCurrent(*place);
}

void VPairReview::searchChanged() {
  const std::optional<std::size_t> place = currentPlace();
  list.setSearch(findInput.getText().toString());
  refreshRows();
  // Keeps the current pair if it is still shown; otherwise the bar goes to the top.
  if (place && list.rowOf(*place)) {
    showCurrent(*place);
  } else {
    rows.setCurrent(0);
    moved();
  }
}

void VPairReview::leaveSearch(bool clear) {
  // Only Escape clears the search, and only a non-empty one, so an empty search does not rebuild
  // the rows.
  if (clear && !findInput.getText().isEmpty()) {
    findInput.setText("");
    findInput.redraw();
    searchChanged();
  }
  keyHint.setText(list.canDecide() ? kListKeys : kReadOnlyKeys);
  rows.setFocus();
  redraw();
}

void VPairReview::onKeyPress(finalcut::FKeyEvent* event) {
  using finalcut::FKey;
  const FKey key = event->key();
  if (findInput.hasFocus()) {
    // Escape leaves the search and clears it; Down leaves it and keeps it.
    if (key == FKey::Escape || key == FKey::Escape_mintty || key == FKey::Down) {
      leaveSearch(key != FKey::Down);
      event->accept();
      return;
    }
    // Every other key goes on to the find field through the dialog.
    finalcut::FDialog::onKeyPress(event);
    return;
  }
  // Mark keys come first; when the list cannot decide they still decide, and decide shows the
  // reason.
  if (markKey(key)) {
    event->accept();
    return;
  }
  switch (letterOf(key)) {
    case 'o': nextOrder(); break;
    case 'f':
    case '/':
      findInput.setFocus();
      keyHint.setText(kFindKeys);
      redraw();
      break;
    case 'e': exportPairs(); break;
    default: finalcut::FDialog::onKeyPress(event); return;
  }
  event->accept();
}

void VPairReview::exportPairs() {
  const std::optional<ExportChoice> choice = askExportChoice(getMainWidget());
  if (choice) {
    std::string error;
    if (list.exportTo(choice->format, choice->path, &error)) {
      // Counted again from the list, which has not changed since the export, so the count matches
      // the pairs written.
      const std::size_t count = list.exportedPairs().size();
      showMessage(getMainWidget(), "Information",
                  std::to_string(count) + (count == 1 ? " pair" : " pairs") + " written to " + choice->path + ".");
    } else {
      showMessage(getMainWidget(), "Error", error);
    }
  }
  // Brought forward again after the dialog and message, whatever was chosen.
  comeForward();
}

void VPairReview::openDetail() {
  if (!currentPlace()) return;
  // A single side-by-side window is reused. Its parent is the review's own parent, so it sits
  // beside the review rather than inside it.
  if (detail == nullptr) detail = new VPairDetail{getParentWidget(), this};
  detail->comeForward();
}

// However the window goes, the side-by-side window of its pairs goes with it.
void VPairReview::onClose(finalcut::FCloseEvent* event) {
  if (detail != nullptr) {
    // The pointer is cleared before the close, and forgetReview stops the detail window's
    // destructor from calling detailGone on this window.
    VPairDetail* going = detail;
    detail = nullptr;
    going->forgetReview();
    going->close();
  }
  finalcut::FDialog::onClose(event);
}

void VPairReview::showError(const std::string& text) {
  showMessage(getMainWidget(), "Error", text);
  // The error goes back to the detail window when it is open, since that is where a mark key may
  // have come from.
  if (detail != nullptr) {
    detail->comeForward();
  } else {
    comeForward();
  }
}

void showPairReview(finalcut::FWidget* desktop) {
  // Nothing opens while a compare is running.
  if (refuse_while_comparing(desktop)) return;
  if (const auto open = openReviews(); !open.empty()) {
    // When several reviews are open, the last child found is brought forward.
    open.back()->comeForward();
    return;
  }
  openReview(kReportPath, false);
}

void reopenPairReview(const std::string& report_path) {
  // Every open review is closed before the new one opens, so only the new pairs are shown.
  for (VPairReview* stale : openReviews()) stale->close();
  openReview(report_path, true);
}
