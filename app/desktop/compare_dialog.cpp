#include "app/desktop/compare_dialog.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/database_files.h"
#include "app/database_messages.h"
#include "app/desktop/active_window.h"
#include "app/desktop/compare_run.h"
#include "app/desktop/database_choice.h"
#include "app/desktop/help_window.h"
#include "app/desktop/message_box.h"
#include "app/desktop/placement.h"

namespace {

constexpr int kYourRow = 2;
constexpr int kTheirRow = 4;
constexpr DesktopRect kNameText{25, 0, 67, 1};  // on the side's row
constexpr const char kYourBase[] = "yourDB";
constexpr const char kTheirBase[] = "theirDB";

std::string stdFileOf(const char* base) { return std::string{base} + ".STD"; }

bool sameFile(const std::string& one, const std::string& other) {
  if (one.empty() || other.empty()) return false;
  std::error_code error;
  return std::filesystem::equivalent(one, other, error) && !error;
}

// The path as it fits the columns: its end, where the file's name is, behind "..." when cut.
std::string fitPath(const std::string& path, std::size_t columns) {
  const finalcut::FString text{path};
  const std::size_t width = finalcut::getColumnWidth(text);
  if (width <= columns) return path;
  const std::size_t keep = columns - 3;
  return "..." + finalcut::getColumnSubString(text, width - keep + 1, keep).toString();
}

}  // namespace

VCompareDialog::VCompareDialog(finalcut::FWidget* parent, std::function<void()> on_destroyed)
    : finalcut::FDialog{"Choose Two GEDCOM Files To Compare", parent}, onDestroyed{std::move(on_destroyed)} {
  placeOnDesktop(this, {4, 2, 76, 11});

  placeButton(&theirButton, {1, 4, 24, 6});
  placeButton(&yourButton, {1, 2, 23, 4});
  placeButton(&startButton, {44, 6, 63, 8});
  placeButton(&cancelButton, {27, 6, 39, 8});
  placeInDialog(&yourRecords, {kNameText.left, kYourRow, kNameText.right, kYourRow + 1});
  placeInDialog(&theirRecords, {kNameText.left, kTheirRow, kNameText.right, kTheirRow + 1});
  setHelpContext(&theirButton, 29);
  setHelpContext(&yourButton, 30);
  setHelpContext(&startButton, 31);

  // Each of these opens other windows (a file dialog, a question, a progress window, a message
  // box); when the user comes back, the dialog has the focus again, unless the user asked to read
  // the conversion's warnings.
  theirButton.addCallback("clicked", [this] {
    if (chooseFile(theirSide())) comeForward();
  });
  yourButton.addCallback("clicked", [this] {
    if (chooseFile(yourSide())) comeForward();
  });
  startButton.addCallback("clicked", [this] { startCompare(); });
  cancelButton.addCallback("clicked", this, &VCompareDialog::cancel);
  theirButton.setFocus();
}

VCompareDialog::~VCompareDialog() {
  for (const finalcut::FWidget* button : {&theirButton, &yourButton, &startButton}) clearHelpContext(button);
  if (onDestroyed) onDestroyed();
}

// However the dialog is closed (Cancel, Esc, its close icon, the Close command), it goes, unless a
// compare it started runs now.
void VCompareDialog::onClose(finalcut::FCloseEvent* event) {
  if (refuse_while_comparing(this)) {
    event->ignore();
    return;
  }
  finalcut::FDialog::onClose(event);
}

void VCompareDialog::cancel() { close(); }

VCompareDialog::Side VCompareDialog::yourSide() {
  return {kYourBase, kYourRow, &yourGedcomName, &yourNameText, &theirGedcomName};
}

VCompareDialog::Side VCompareDialog::theirSide() {
  return {kTheirBase, kTheirRow, &theirGedcomName, &theirNameText, &yourGedcomName};
}

bool VCompareDialog::chooseFile(const Side& side) {
  if (refuse_while_comparing(this) || !conversionFilesPresent()) return true;
  const auto chosen = choose_gedcom_file(this);
  if (!chosen) return true;
  if (sameFile(*chosen, *side.otherGedcomName) && !confirm_same_file(this)) return true;
  const std::string before = *side.gedcomName;
  const std::string shownBefore = *side.nameText != nullptr ? (*side.nameText)->text() : std::string{};
  *side.gedcomName = *chosen;
  showChosenPath(*side.nameText, side.row, *chosen);
  bool beginNew = false;
  if (regular_file_exists(stdFileOf(side.base))) {
    const auto answer = ask_database_option(this);
    beginNew = answer == DatabaseOption::beginNewDatabase;
    if (!answer) {
      *side.gedcomName = before;
      (*side.nameText)->setText(shownBefore);
      return true;
    }
  }
  const ConversionOutcome outcome = run_conversion(*chosen, side.base, beginNew);
  if (outcome == ConversionOutcome::failed) {
    *side.gedcomName = before;
    (*side.nameText)->setText(shownBefore);
  }
  return outcome != ConversionOutcome::warnings_shown;
}

// The toolkit makes some other window the active one when a modal dialog or a progress window
// goes (the report's viewer, say): the user goes on working here, with the dialog's hotkeys.
void VCompareDialog::comeForward() {
  show();
  makeActiveWindow(this);
  raiseWindow();
  if (finalcut::FWidget* focus = getWindowFocusWidget(); focus != nullptr && focus != this) {
    focus->setFocus();
  } else {
    theirButton.setFocus();
  }
  getRootWidget()->redraw();
}

// A conversion without its grammar or submission file would end the program half-way: the file is
// named before anything is chosen or changed.
bool VCompareDialog::conversionFilesPresent() {
  const char* missing = first_missing_file(kConversionFiles);
  if (missing == nullptr) return true;
  const std::string text = std::string{"The file \""} + missing +
                           "\" is not in the current directory; a GEDCOM file cannot be converted without it.";
  showError(text.c_str());
  return false;
}

void VCompareDialog::startCompare() {
  if (refuse_while_comparing(this)) return;
  if (!regular_file_exists(stdFileOf(kYourBase))) return showError(kYourDatabaseMissing);
  if (!regular_file_exists(stdFileOf(kTheirBase))) return showError(kTheirDatabaseMissing);
  // The report's viewer takes the focus when the compare is done.
  if (!compare_run(kYourBase, kTheirBase, reportName, kDefaultThreshold)) comeForward();
}

void VCompareDialog::showChosenPath(VDynamicText*& name_text, int row, const std::string& path) {
  if (name_text == nullptr) {
    name_text = new VDynamicText{"", this};
    placeInDialog(name_text, {kNameText.left, row, kNameText.right, row + 1});
    name_text->show();
  }
  name_text->setText(fitPath(path, static_cast<std::size_t>(kNameText.width())));
}

void VCompareDialog::showError(const char* text) {
  showMessage(this, "Error", text);
  comeForward();
}
