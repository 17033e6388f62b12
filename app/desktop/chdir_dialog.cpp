#include "app/desktop/chdir_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/desktop/help_window.h"
#include "app/desktop/message_box.h"
#include "app/desktop/placement.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 50;
constexpr int kHeight = 16;
constexpr int kHelpContext = 19;

std::string currentDirectory() {
  std::error_code error;
  const fs::path path = fs::current_path(error);
  return error ? std::string{"/"} : path.string();
}

// Lexical, so that ".." leaves the directory the user came through even when it was a symlink.
std::string resolve(const std::string& base, const std::string& typed) {
  fs::path path{typed};
  if (path.is_relative()) path = fs::path{base} / path;
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Sub-directories (symlinks to directories too) sorted by name; nullopt when the directory cannot
// be read, which is what makes it unusable here.
std::optional<std::vector<std::string>> subdirectories(const std::string& directory) {
  std::error_code error;
  fs::directory_iterator entry{directory, error};
  if (error) return std::nullopt;
  std::vector<std::string> names;
  while (entry != fs::directory_iterator{}) {
    std::error_code type_error;
    if (entry->is_directory(type_error)) names.push_back(entry->path().filename().string());
    entry.increment(error);
    if (error) return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ChangeDirDialog final : public finalcut::FDialog {
 public:
  explicit ChangeDirDialog(finalcut::FWidget* parent)
      : finalcut::FDialog{"Change Directory", parent}, startDirectory{currentDirectory()} {
    centreOnDesktop(this, kWidth, kHeight);

    nameInput.setLabelText("Directory &name");
    nameInput.setLabelOrientation(finalcut::FLineEdit::LabelOrientation::Above);
    nameInput.setGeometry(finalcut::FPoint{2, 2}, finalcut::FSize{kWidth - 5, 1});
    treeLabel.setGeometry(finalcut::FPoint{2, 4}, finalcut::FSize{16, 1});
    treeLabel.setAccelWidget(&tree);
    tree.setGeometry(finalcut::FPoint{2, 5}, finalcut::FSize{32, 9});
    int row = 5;
    for (finalcut::FButton* button : {&okButton, &chdirButton, &revertButton, &cancelButton}) {
      button->setGeometry(finalcut::FPoint{36, row}, finalcut::FSize{10, 1});
      row += 2;
    }

    // FINAL CUT has no default button: Enter in the line edit accepts, as OK does.
    nameInput.addCallback("activate", this, &ChangeDirDialog::accept);
    // "clicked" is Enter or a double click; a single click or an arrow key only moves the bar.
    tree.addCallback("clicked", this, &ChangeDirDialog::enterSelected);
    okButton.addCallback("clicked", this, &ChangeDirDialog::accept);
    chdirButton.addCallback("clicked", this, &ChangeDirDialog::changeShown);
    revertButton.addCallback("clicked", this, &ChangeDirDialog::revert);
    cancelButton.addCallback("clicked", this, &ChangeDirDialog::cancel);

    if (!fill(startDirectory)) fill("/");
    setHelpContext(this, kHelpContext);
    setModal();
    nameInput.setFocus();
  }

  ~ChangeDirDialog() override { clearHelpContext(this); }
  ChangeDirDialog(const ChangeDirDialog&) = delete;
  ChangeDirDialog& operator=(const ChangeDirDialog&) = delete;

  void run() {
    // exec() shows the dialog itself: a show() before it would already run the modal loop, and
    // the dialog would come back once after closing.
    exec();
    // Gives the screen back at once rather than at the desktop's next redraw.
    forceTerminalUpdate();
  }

 private:
  void onKeyPress(finalcut::FKeyEvent* event) override {
    if (event->key() == finalcut::FKey::F1) {
      showHelp(getMainWidget() != nullptr ? getMainWidget() : getParentWidget(), kHelpContext);
      event->accept();
      return;
    }
    finalcut::FDialog::onKeyPress(event);
  }

  // Shows the directory and its sub-directories; false (nothing changed) when it cannot be read.
  bool fill(const std::string& directory) {
    const auto names = subdirectories(directory);
    if (!names) return false;
    shownDirectory = directory;
    nameInput.setText(finalcut::FString{directory});
    tree.clear();
    if (directory != "/") tree.insert(finalcut::FString{".."});
    for (const std::string& name : *names) tree.insert(finalcut::FString{name});
    if (tree.getCount() > 0) tree.setCurrentItem(1);
    if (isShown()) redraw();
    return true;
  }

  void showDirectory(const std::string& directory) {
    if (!fill(directory)) invalidDirectory();
  }

  void invalidDirectory() {
    showMessage(this, "Error", "Invalid directory");
  }

  std::string typedDirectory() const { return resolve(shownDirectory, nameInput.getText().toString()); }

  void enterSelected() {
    if (tree.getCount() == 0) return;
    showDirectory(resolve(shownDirectory, tree.getItem(tree.currentItem()).getText().toString()));
  }

  // A typed path is the user's latest intent; otherwise the button acts on the list's bar.
  void changeShown() {
    const std::string typed = typedDirectory();
    if (typed != shownDirectory) {
      showDirectory(typed);
    } else {
      enterSelected();
    }
  }

  void revert() { showDirectory(startDirectory); }

  void accept() {
    if (::chdir(typedDirectory().c_str()) != 0) {
      invalidDirectory();
      return;
    }
    done(ResultCode::Accept);
  }

  void cancel() { done(ResultCode::Reject); }

  std::string startDirectory;
  std::string shownDirectory;
  finalcut::FLineEdit nameInput{this};
  finalcut::FLabel treeLabel{"Directory &tree", this};
  finalcut::FListBox tree{this};
  finalcut::FButton okButton{"O&K", this};
  finalcut::FButton chdirButton{"&Chdir", this};
  finalcut::FButton revertButton{"&Revert", this};
  finalcut::FButton cancelButton{"Cancel", this};
};

}  // namespace

void showChangeDirDialog(finalcut::FWidget* parent) {
  ChangeDirDialog dialog{parent};
  dialog.run();
}
