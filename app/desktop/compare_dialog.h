// The compare dialog, where the program's work happens: the user picks "your" GEDCOM file and
// "their" GEDCOM file, each converted at once into a person database (yourDB / theirDB in the
// current directory), and starts the compare, whose report Out.STD then opens in a viewer.
//
// The dialog is modeless and holds no database open: each conversion and each compare opens the
// databases for its own length (in a child process). The databases outlive the program, so a
// compare can run on ones made earlier.
#pragma once

#include <final/final.h>

#include <functional>
#include <string>

#include "app/desktop/progress_windows.h"

class VCompareDialog final : public finalcut::FDialog {
 public:
  // on_destroyed runs when the dialog goes, however it goes.
  VCompareDialog(finalcut::FWidget* parent, std::function<void()> on_destroyed);
  ~VCompareDialog() override;
  VCompareDialog(const VCompareDialog&) = delete;
  VCompareDialog& operator=(const VCompareDialog&) = delete;

  // Brings the dialog in front of every other window, with the focus on its last focused button.
  void comeForward();

 private:
  void onClose(finalcut::FCloseEvent* event) override;

  void cancel();
  struct Side {
    const char* base;               // yourDB, theirDB
    int row;                        // where the chosen path is shown
    std::string* gedcomName;        // the side's chosen file
    VDynamicText** nameText;        // shows it over the side's label
    const std::string* otherGedcomName;
  };
  Side yourSide();
  Side theirSide();
  // Chooses the side's GEDCOM file and converts it into its database; the name shown stays the
  // old one when the user cancels or the conversion fails. False when the user asked to read the
  // conversion's warnings: their viewer stays in front of the dialog.
  bool chooseFile(const Side& side);
  void startCompare();
  bool conversionFilesPresent();
  // Shows the chosen path over the side's label (the end of the path when it is too long).
  void showChosenPath(VDynamicText*& name_text, int row, const std::string& path);
  void showError(const char* text);

  std::string reportName{"Out.STD"};
  VDynamicText* yourNameText = nullptr;
  VDynamicText* theirNameText = nullptr;
  std::string yourGedcomName;
  std::string theirGedcomName;
  std::function<void()> onDestroyed;

  // In tab order.
  finalcut::FButton theirButton{"&Their GEDCOM File", this};
  finalcut::FButton yourButton{"&Your GEDCOM File", this};
  finalcut::FButton startButton{"&Start Compare", this};
  finalcut::FButton cancelButton{"&Cancel", this};
  VDynamicText yourRecords{"YOUR RECORDS", this};
  VDynamicText theirRecords{"THEIR RECORDS", this};
};
