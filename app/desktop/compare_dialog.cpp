#include "app/desktop/compare_dialog.h"

#include <utility>

#include "app/database_files.h"
#include "app/database_messages.h"
#include "app/desktop/active_window.h"
#include "app/desktop/compare_run.h"
#include "app/desktop/database_choice.h"
#include "app/desktop/help_window.h"
#include "app/desktop/message_box.h"
#include "app/desktop/placement.h"
#include "gedcom/conversion.h"
#include "match/person_index.h"

namespace {

constexpr int kYourRow = 2;
constexpr int kTheirRow = 4;
constexpr DesktopRect kNameText{25, 0, 67, 1};  // on the side's row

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
  yourIndex = std::make_unique<SurnameIndex>("yourDB.hsh", kDatabaseBuckets, kDatabaseMemoryLimit);
  theirIndex = std::make_unique<SurnameIndex>("theirDB.hsh", kDatabaseBuckets, kDatabaseMemoryLimit);
  set_their_index(theirIndex.get());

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
  // box, the report); when the user comes back, the dialog has the focus again.
  theirButton.addCallback("clicked", [this] { chooseTheirFile(); comeForward(); });
  yourButton.addCallback("clicked", [this] { chooseYourFile(); comeForward(); });
  startButton.addCallback("clicked", [this] { startCompare(); });
  cancelButton.addCallback("clicked", this, &VCompareDialog::cancel);
  theirButton.setFocus();
}

VCompareDialog::~VCompareDialog() {
  for (const finalcut::FWidget* button : {&theirButton, &yourButton, &startButton}) clearHelpContext(button);
  if (their_index() == theirIndex.get()) set_their_index(nullptr);
  yourIndex.reset();  // each closes its files, its table's header written
  theirIndex.reset();
  if (onDestroyed) onDestroyed();
}

// However the dialog is closed (Cancel, Esc, its close icon, the Close command), it goes with
// its indexes, unless a compare reads them now.
void VCompareDialog::onClose(finalcut::FCloseEvent* event) {
  if (refuse_while_comparing(this)) {
    event->ignore();
    return;
  }
  finalcut::FDialog::onClose(event);
}

void VCompareDialog::cancel() { close(); }

void VCompareDialog::chooseYourFile() {
  if (refuse_while_comparing(this) || !conversionFilesPresent()) return;
  const auto chosen = choose_gedcom_file(this);
  if (!chosen) return;
  yourGedcomName = *chosen;
  showChosenPath(yourNameText, kYourRow, yourGedcomName);
  // A file that cannot be converted is refused before the database is touched.
  refuse_utf16_gedcom(yourGedcomName.c_str());
  if (regular_file_exists(yourStdName)) ask_database_option(this, yourIndex.get());
  gedcom_to_database(yourGedcomName.c_str(), yourStdName.c_str(), yourIndex.get());
}

void VCompareDialog::chooseTheirFile() {
  if (refuse_while_comparing(this) || !conversionFilesPresent()) return;
  const auto chosen = choose_gedcom_file(this);
  if (!chosen) return;
  refuse_utf16_gedcom(chosen->c_str());
  if (regular_file_exists(theirStdName)) ask_database_option(this, theirIndex.get());
  theirGedcomName = *chosen;
  showChosenPath(theirNameText, kTheirRow, theirGedcomName);
  gedcom_to_database(theirGedcomName.c_str(), theirStdName.c_str(), theirIndex.get());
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
  if (!regular_file_exists(yourStdName)) return showError(kYourDatabaseMissing);
  if (!regular_file_exists(theirStdName)) return showError(kTheirDatabaseMissing);
  // The report's viewer takes the focus when the compare is done.
  compare_run(yourStdName, theirStdName, reportName, kDefaultThreshold);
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
