// The desktop: the application with its menu bar, status line, clock and About box, and the
// program's commands.
#pragma once

#include <final/final.h>

#include <memory>
#include <utility>

#include "app/desktop/desktop_ui.h"
#include "app/desktop/status_line.h"

class VClockView;
class VCompareDialog;

// A pull-down menu in which F1 shows the help topic of the highlighted item (the toolkit's
// menus keep every key while they are open, the status line's F1 among them).
class VMenu : public finalcut::FMenu {
 public:
  VMenu(finalcut::FString&& text, finalcut::FWidget* parent) : finalcut::FMenu{std::move(text), parent} {}

  void hide() override;

 private:
  void onKeyPress(finalcut::FKeyEvent* event) override;
};

// The desktop's main widget: it owns the menu bar and the status line.
class DesktopWidget : public finalcut::FWidget {
 public:
  explicit DesktopWidget(finalcut::FWidget* application);
  ~DesktopWidget() override;
  DesktopWidget(const DesktopWidget&) = delete;
  DesktopWidget& operator=(const DesktopWidget&) = delete;

 private:
  void onKeyPress(finalcut::FKeyEvent* event) override;
  void initMenuBar();
  void initStatusLine();
  void help();
  void openCompareDialog();
  void reviewLastPairs();
  void dosShell();
  void changeDirectory();
  void quit();
  void toggleVideoMode();
  void zoomActiveWindow();
  void closeActiveWindow();
  void resizeActiveWindow();

  finalcut::FMenuBar menuBar{this};
  VMenu fileMenu{"&File", &menuBar};
  finalcut::FMenuItem openCompare{finalcut::FKey::F3, "&Open & Compare GEDCOM", &fileMenu};
  finalcut::FMenuItem changeDir{"&Change Dir...", &fileMenu};
  // After the items in their long-standing places.
  finalcut::FMenuItem reviewPairs{finalcut::FKey::F4, "&Review Pairs", &fileMenu};
  finalcut::FMenuItem fileLine{&fileMenu};
  finalcut::FMenuItem dosShellItem{"&DOS Shell", &fileMenu};
  finalcut::FMenuItem exitItem{finalcut::FKey::Meta_x, "E&xit", &fileMenu};
  VMenu windowsMenu{"&Windows", &menuBar};
  finalcut::FMenuItem resizeItem{finalcut::FKey::F29, "&Resize/move", &windowsMenu};
  finalcut::FMenuItem zoomItem{finalcut::FKey::F5, "&Zoom", &windowsMenu};
  finalcut::FMenuItem closeItem{finalcut::FKey::F51, "&Close", &windowsMenu};
  VMenu optionsMenu{"&Options", &menuBar};
  finalcut::FMenuItem videoItem{finalcut::FKey::Meta_v, "&Video Mode", &optionsMenu};
  VStatusLine statusLine{this};
  VClockView* clock = nullptr;
  VCompareDialog* compareDialog = nullptr;  // the one compare dialog, while it exists
  bool tallScreen = false;
};

class VMainApp : public finalcut::FApplication {
 public:
  VMainApp();
  ~VMainApp() override;

  // One turn of the event loop, nested in the work that calls it (the wait for a compare): the
  // desktop handles everything pending (keys, mouse, timers, output) and returns. A modal window
  // opened in this turn (help, a message box) runs until it is closed.
  void pump();

  // The running application, when it is a VMainApp.
  static VMainApp* running();

 protected:
  void processExternalUserEvent() override;

 private:
  DesktopMessageUi messageUi;
  std::unique_ptr<DesktopWidget> desktop;
  bool pumping = false;
  decltype(finalcut::FWidget::getModalDialogCounter()) pumpModalLevel = 0;
};
