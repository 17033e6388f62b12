/*
 * Asks, in a modal dialog, for the format to export the pairs in and the file to write them to.
 * The list's rows follow kFormats, and the name field starts as a format's default name, following
 * the list until the user edits it. Enter in the list or the name, the Write button, and Return
 * anywhere all go through accept, which refuses a blank name; ask runs the dialog and turns an
 * accepted one into an ExportChoice.
 */
#include "app/desktop/export_dialog.h"

#include <array>

#include "app/desktop/help_window.h"
#include "app/desktop/message_box.h"
#include "app/desktop/placement.h"

namespace {

constexpr int kHelpContext = 37;

struct FormatItem {
  ExportFormat format;
  const char* name;
  const char* text;
};
// The list shows these in this order: its row n, counted from 1, is kFormats[n - 1].
constexpr std::array<FormatItem, 4> kFormats = {{
    {ExportFormat::tsv, "tsv", "tsv   tab-separated values"},
    {ExportFormat::csv, "csv", "csv   comma-separated values"},
    {ExportFormat::json, "json", "json  for other programs"},
    {ExportFormat::html, "html", "html  a page to read"},
}};

// The name proposed for a format, e.g. item 2 gives "Out.json".
std::string defaultName(std::size_t item) { return std::string{"Out."} + kFormats[item].name; }

class ExportDialog final : public finalcut::FDialog {
 public:
  explicit ExportDialog(finalcut::FWidget* parent) : finalcut::FDialog{"Export The Pairs", parent} {
    centreOnDesktop(this, 48, 12);
    formatLabel.setGeometry(finalcut::FPoint{2, 1}, finalcut::FSize{8, 1});
    formatLabel.setAccelWidget(&formats);
    formats.setGeometry(finalcut::FPoint{2, 2}, finalcut::FSize{34, 6});
    for (const FormatItem& item : kFormats) formats.insert(finalcut::FString{item.text});
    // Row 1 is tsv, the format whose name defaultName(0) puts in the field below.
    formats.setCurrentItem(1);
    nameInput.setLabelText("&File name");
    nameInput.setLabelOrientation(finalcut::FLineEdit::LabelOrientation::Above);
    nameInput.setGeometry(finalcut::FPoint{2, 9}, finalcut::FSize{34, 1});
    nameInput.unsetShadow();
    nameInput.setText(finalcut::FString{defaultName(0)});
    writeButton.setGeometry(finalcut::FPoint{37, 2}, finalcut::FSize{8, 1});
    cancelButton.setGeometry(finalcut::FPoint{37, 4}, finalcut::FSize{8, 1});

    // The name follows the format until the user types one of their own.
    formats.addCallback("row-changed", this, &ExportDialog::formatChanged);
    // "clicked" is Enter or a double click in the list; Enter in the name writes too.
    formats.addCallback("clicked", this, &ExportDialog::accept);
    nameInput.addCallback("activate", this, &ExportDialog::accept);
    writeButton.addCallback("clicked", this, &ExportDialog::accept);
    cancelButton.addCallback("clicked", this, &ExportDialog::cancel);
    setHelpContext(this, kHelpContext);
    setModal();
    formats.setFocus();
  }
  ~ExportDialog() override { clearHelpContext(this); }
  ExportDialog(const ExportDialog&) = delete;
  ExportDialog& operator=(const ExportDialog&) = delete;

  std::optional<ExportChoice> ask() {
    const ResultCode result = exec();
    // Flushes the screen now that the dialog has closed, before the caller goes on.
    forceTerminalUpdate();
    if (result != ResultCode::Accept) return std::nullopt;
    // accept only closes with Accept on a non-blank name, so the trimmed path is never empty.
    return ExportChoice{kFormats[chosen()].format, nameInput.getText().trim().toString()};
  }

 private:
  // A row out of range (no current row) falls back to the first format; e.g. row 3 gives index 2,
  // json.
  std::size_t chosen() const {
    const std::size_t item = formats.currentItem();
    return item >= 1 && item <= kFormats.size() ? item - 1 : 0;
  }

  void formatChanged() {
    // A name that differs from the last default shown was typed by the user and is kept; typing
    // the default back in makes it follow the format again.
    if (nameInput.getText().toString() != shownDefault) return;
    shownDefault = defaultName(chosen());
    nameInput.setText(finalcut::FString{shownDefault});
    nameInput.redraw();
  }

  void onKeyPress(finalcut::FKeyEvent* event) override {
    const finalcut::FKey key = event->key();
    if (key == finalcut::FKey::F1) {
      showHelp(getMainWidget() != nullptr ? getMainWidget() : getParentWidget(), kHelpContext);
      event->accept();
    } else if (key == finalcut::FKey::Return || key == finalcut::FKey::Enter) {
      event->accept();
      accept();  // "Write" is the default button
    } else {
      finalcut::FDialog::onKeyPress(event);
    }
  }

  // A blank or all-space name keeps the dialog open, with the cursor back in the field.
  void accept() {
    if (nameInput.getText().trim().isEmpty()) {
      showMessage(this, "Error", "Name the file to write the pairs to.");
      nameInput.setFocus();
      return;
    }
    done(ResultCode::Accept);
  }

  void cancel() { done(ResultCode::Reject); }

  // Must equal the text put into nameInput at construction, or the first format change would take
  // the name as the user's own.
  std::string shownDefault = defaultName(0);
  finalcut::FLabel formatLabel{"F&ormat", this};
  finalcut::FListBox formats{this};
  finalcut::FLineEdit nameInput{this};
  finalcut::FButton writeButton{"&Write", this};
  finalcut::FButton cancelButton{"Cancel", this};
};

}  // namespace

std::optional<ExportChoice> askExportChoice(finalcut::FWidget* parent) {
  const KeepActiveWindow keep_active;
  ExportDialog dialog{parent};
  return dialog.ask();
}
