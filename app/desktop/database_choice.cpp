#include "app/desktop/database_choice.h"

#include <array>

#include "app/database_files.h"
#include "app/desktop/help_window.h"
#include "app/desktop/placement.h"
#include "app/desktop/active_window.h"

namespace {

constexpr int kFileDialogHelpContext = 13;
constexpr int kOptionHelpContext = 33;

// The last confirmed answer; it keeps its value while the program runs.
DatabaseOption g_database_choice = DatabaseOption::addMoreRecords;

// The toolkit's file dialog with the program's title and F1 help.
class GedcomFileDialog final : public finalcut::FFileDialog {
 public:
  explicit GedcomFileDialog(finalcut::FWidget* parent)
      : finalcut::FFileDialog{".", "*.[Gg][Ee][Dd]", DialogType::Open, parent} {
    setText("Open a File");
    for (auto* child : getChildren()) {
      if (auto* edit = dynamic_cast<finalcut::FLineEdit*>(child)) nameInput = edit;
      if (auto* list = dynamic_cast<finalcut::FListBox*>(child)) fileList = list;
    }
    if (nameInput != nullptr) {
      nameInput->setLabelText("&Name");
      mask = nameInput->getText();
      nameInput->addCallback("changed", this, &GedcomFileDialog::replaceMask);
      // Enter in the field: the toolkit's own handling takes a path with a folder in it for a
      // folder to go to.
      nameInput->delCallback("activate");
      nameInput->addCallback("activate", this, &GedcomFileDialog::takeTypedName);
    }
    setHelpContext(this, kFileDialogHelpContext);
  }
  ~GedcomFileDialog() override { clearHelpContext(this); }
  GedcomFileDialog(const GedcomFileDialog&) = delete;
  GedcomFileDialog& operator=(const GedcomFileDialog&) = delete;

  // The chosen file's path, or nothing when the user cancels.
  std::optional<std::string> run() {
    const ResultCode result = exec();
    // Gives the screen back at once: a conversion may follow, and it leaves the screen alone.
    forceTerminalUpdate();
    if (result != ResultCode::Accept) return std::nullopt;
    // A file named in the input line; else the list's highlighted file.
    if (const std::string typed = typedPath(); !typed.empty() && regular_file_exists(typed)) return typed;
    const std::string directory = getPath().toString();
    if (fileList == nullptr || fileList->getCount() == 0) return std::nullopt;
    const std::string selected = getSelectedFile().toString();
    if (selected.empty()) return std::nullopt;
    return directory + selected;
  }

  // The path typed into the input line, relative to the listed folder.
  std::string typedPath() const {
    const std::string typed = nameInput != nullptr ? nameInput->getText().trim().toString() : std::string{};
    if (typed.empty() || typed.front() == '/') return typed;
    return getPath().toString() + typed;
  }

  // A file is taken; a folder is listed; anything else is a mask for the list.
  void takeTypedName() {
    const std::string typed = typedPath();
    if (typed.empty()) return;
    if (regular_file_exists(typed)) {
      done(ResultCode::Accept);
      return;
    }
    struct stat status{};
    if (::stat(typed.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      setPath(finalcut::FString{typed});
      nameInput->setText(getFilter());
    } else {
      setFilter(nameInput->getText().trim());
      setPath(getPath());
    }
    mask = nameInput->getText();
    redraw();
  }

  // The field shows the mask until the user types: what is typed replaces it, as a name, rather
  // than being added to it (a mask with a name behind it matches no file).
  void replaceMask() {
    const finalcut::FString text = nameInput->getText();
    if (mask.isEmpty() || text.getLength() <= mask.getLength() || text.left(mask.getLength()) != mask) return;
    nameInput->setText(text.mid(mask.getLength() + 1, text.getLength() - mask.getLength()));
    nameInput->redraw();
  }

  void onKeyPress(finalcut::FKeyEvent* event) override {
    if (event->key() == finalcut::FKey::F1) {
      showHelp(getMainWidget(), kFileDialogHelpContext);
      event->accept();
      return;
    }
    finalcut::FFileDialog::onKeyPress(event);
  }

 private:
  finalcut::FLineEdit* nameInput = nullptr;
  finalcut::FListBox* fileList = nullptr;
  finalcut::FString mask;
};

// A radio button that is chosen as soon as the cursor reaches it, the arrow keys moving the
// choice through the group, and that leaves Enter to its dialog, whose default button takes it
// (the toolkit's radio buttons only move the cursor and take Enter as a click on themselves).
class OptionButton final : public finalcut::FRadioButton {
 public:
  using finalcut::FRadioButton::FRadioButton;

  void onFocusIn(finalcut::FFocusEvent* event) override {
    finalcut::FRadioButton::onFocusIn(event);
    if (isChecked()) return;
    for (auto* sibling : getParentWidget()->getChildren()) {
      auto* option = dynamic_cast<OptionButton*>(sibling);
      if (option != nullptr && option != this) option->unsetChecked();
    }
    setChecked();
    getParentWidget()->redraw();
  }

  void onKeyPress(finalcut::FKeyEvent* event) override {
    const finalcut::FKey key = event->key();
    if (key == finalcut::FKey::Return || key == finalcut::FKey::Enter) {
      event->ignore();
      return;
    }
    finalcut::FRadioButton::onKeyPress(event);
  }
};

class DatabaseOptionDialog final : public finalcut::FDialog {
 public:
  explicit DatabaseOptionDialog(finalcut::FWidget* parent) : finalcut::FDialog{"Option To Add More Records", parent} {
    placeOnDesktop(this, {22, 6, 60, 17});
    // The group's frame carries the question as its label, with the two answers inside.
    options.setGeometry(finalcut::FPoint{5, 3}, finalcut::FSize{28, 4});
    addRecords.setGeometry(finalcut::FPoint{1, 1}, finalcut::FSize{24, 1});
    beginNew.setGeometry(finalcut::FPoint{1, 2}, finalcut::FSize{24, 1});
    addRecords.setChecked();
    placeButton(&okButton, {6, 7, 16, 9});
    placeButton(&cancelButton, {20, 7, 32, 9});
    okButton.addCallback("clicked", this, &DatabaseOptionDialog::confirm);
    cancelButton.addCallback("clicked", this, &DatabaseOptionDialog::cancel);
    for (const finalcut::FWidget* widget : helped()) setHelpContext(widget, kOptionHelpContext);
    setModal();
    addRecords.setFocus();
  }
  ~DatabaseOptionDialog() override {
    for (const finalcut::FWidget* widget : helped()) clearHelpContext(widget);
  }
  DatabaseOptionDialog(const DatabaseOptionDialog&) = delete;
  DatabaseOptionDialog& operator=(const DatabaseOptionDialog&) = delete;

  // The answer, or nothing when the dialog was cancelled (Esc, its close icon).
  std::optional<DatabaseOption> ask() {
    const ResultCode result = exec();
    forceTerminalUpdate();
    if (result != ResultCode::Accept) return std::nullopt;
    return beginNew.isChecked() ? DatabaseOption::beginNewDatabase : DatabaseOption::addMoreRecords;
  }

 private:
  void onKeyPress(finalcut::FKeyEvent* event) override {
    const finalcut::FKey key = event->key();
    if (key == finalcut::FKey::F1) {
      showHelp(this, helpContextOf(getFocusWidget()));
      event->accept();
    } else if (key == finalcut::FKey::Return || key == finalcut::FKey::Enter) {
      event->accept();
      confirm();  // "O~k~" is the default button
    } else {
      finalcut::FDialog::onKeyPress(event);
    }
  }

  void confirm() { done(ResultCode::Accept); }
  void cancel() { done(ResultCode::Reject); }

  std::array<const finalcut::FWidget*, 5> helped() const {
    return {&options, &addRecords, &beginNew, &okButton, &cancelButton};
  }

  finalcut::FButtonGroup options{"This DataBase Exists:", this};
  OptionButton addRecords{"&Add More Records", &options};
  OptionButton beginNew{"&Begin New Database", &options};
  finalcut::FButton okButton{"O&k", this};
  finalcut::FButton cancelButton{"&Cancel", this};
};

}  // namespace

std::optional<std::string> choose_gedcom_file(finalcut::FWidget* parent) {
  GedcomFileDialog dialog{parent};
  return dialog.run();
}

std::optional<DatabaseOption> ask_database_option(finalcut::FWidget* parent) {
  DatabaseOptionDialog dialog{parent};
  const std::optional<DatabaseOption> answer = dialog.ask();
  if (answer) g_database_choice = *answer;
  return answer;
}

bool confirm_same_file(finalcut::FWidget* parent) {
  using Button = finalcut::FMessageBox::ButtonType;
  const KeepActiveWindow keep_active;
  finalcut::FMessageBox box{"Same File", kSameFileQuestion, Button::Yes, Button::No, Button::Reject, parent};
  const Button answer = box.exec();
  return answer == Button::Yes;
}
