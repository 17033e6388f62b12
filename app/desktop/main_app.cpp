#include "app/desktop/main_app.h"

#include <cstdio>
#include <utility>

#include "app/desktop/about_box.h"
#include "app/desktop/active_window.h"
#include "app/desktop/chdir_dialog.h"
#include "app/desktop/clock_view.h"
#include "app/desktop/compare_dialog.h"
#include "app/desktop/compare_run.h"
#include "app/desktop/dos_shell.h"
#include "app/desktop/help_window.h"
#include "app/desktop/pair_review_window.h"
#include "gedcom/conversion.h"

namespace {

// FApplication reads options of its own from the command line; the program takes none, and the
// toolkit must not see what the user typed.
int g_no_arguments = 1;
char g_program_name[] = "kinfold";
char* g_arguments[] = {g_program_name, nullptr};

}  // namespace

void VMenu::onKeyPress(finalcut::FKeyEvent* event) {
  if (event->key() != finalcut::FKey::F1) {
    finalcut::FMenu::onKeyPress(event);
    return;
  }
  const finalcut::FWidget* item = getSelectedItem();
  showHelp(getMainWidget(), helpContextOf(item != nullptr ? item : this));
  event->accept();
}

void VMenu::hide() {
  finalcut::FMenu::hide();
  activateTopWindowAfter(this);
}

DesktopWidget::DesktopWidget(finalcut::FWidget* application) : finalcut::FWidget{application} {
  initMenuBar();
  initStatusLine();
  clock = new VClockView{&menuBar};
  showAboutBox(this);
}

// The compare dialog goes first, while the desktop it reports its end to still exists: it
// closes both databases' indexes, writing their headers.
DesktopWidget::~DesktopWidget() { delete compareDialog; }

void DesktopWidget::initMenuBar() {
  const std::pair<const finalcut::FWidget*, int> contexts[] = {
      {&fileMenu, 4},     {&openCompare, 5},  {&reviewPairs, 34}, {&changeDir, 6},  {&dosShellItem, 7}, {&exitItem, 8},
      {&windowsMenu, 9},  {&resizeItem, 10},  {&zoomItem, 11},    {&closeItem, 12}, {&optionsMenu, 20}, {&videoItem, 20},
  };
  for (const auto& [widget, context] : contexts) setHelpContext(widget, context);
  fileLine.setSeparator();
  exitItem.addCallback("clicked", this, &DesktopWidget::quit);
  resizeItem.addCallback("clicked", this, &DesktopWidget::resizeActiveWindow);
  zoomItem.addCallback("clicked", this, &DesktopWidget::zoomActiveWindow);
  closeItem.addCallback("clicked", this, &DesktopWidget::closeActiveWindow);
  closeItem.addAccelerator(finalcut::FKey::Meta_f3);  // how Alt-F3 arrives under TERM=screen*
  videoItem.addCallback("clicked", this, &DesktopWidget::toggleVideoMode);
  openCompare.addCallback("clicked", this, &DesktopWidget::openCompareDialog);
  reviewPairs.addCallback("clicked", this, &DesktopWidget::reviewLastPairs);
  dosShellItem.addCallback("clicked", this, &DesktopWidget::dosShell);
  changeDir.addCallback("clicked", this, &DesktopWidget::changeDirectory);
}

void DesktopWidget::initStatusLine() {
  statusLine.help().addCallback("activate", this, &DesktopWidget::help);
  statusLine.exit().addCallback("activate", this, &DesktopWidget::quit);
  statusLine.video().addCallback("activate", this, &DesktopWidget::toggleVideoMode);
}

// The active window, if it is one the user may move, zoom or close (not the menu or status bar).
static finalcut::FDialog* activeDialog() {
  return dynamic_cast<finalcut::FDialog*>(finalcut::FWidget::getActiveWindow());
}

void DesktopWidget::zoomActiveWindow() {
  if (finalcut::FDialog* dialog = activeDialog()) dialog->zoomWindow();
}

void DesktopWidget::closeActiveWindow() {
  if (finalcut::FDialog* dialog = activeDialog()) dialog->close();
}

void DesktopWidget::resizeActiveWindow() {
  // The toolkit starts moving and sizing a window from its title bar's menu only: run that
  // menu's first item, "Move/Size".
  finalcut::FDialog* dialog = activeDialog();
  if (dialog == nullptr) return;
  for (auto* child : dialog->getChildren()) {
    auto* menu = dynamic_cast<finalcut::FMenu*>(child);
    if (menu == nullptr) continue;
    for (auto* entry : menu->getChildren()) {
      if (auto* item = dynamic_cast<finalcut::FMenuItem*>(entry)) {
        item->emitCallback("clicked");
        return;
      }
    }
  }
}

void DesktopWidget::toggleVideoMode() {
  // The terminal owns its size: ask for the tall screen where the terminal takes such requests
  // (an xterm), and narrow the windows' shadows as a tall screen's characters are narrower.
  tallScreen = !tallScreen;
  finalcut::FTerm::setTermSize(finalcut::FSize{80, tallScreen ? 50u : 25u});
  const finalcut::FSize shadow{tallScreen ? 1u : 2u, 1u};
  for (auto* child : getRootWidget()->getChildren()) {
    auto* window = dynamic_cast<finalcut::FDialog*>(child);
    if (window != nullptr && window->getShadow().getWidth() > 0) window->setShadowSize(shadow);
  }
  getRootWidget()->redraw();
}

void DesktopWidget::onKeyPress(finalcut::FKeyEvent* event) { finalcut::FWidget::onKeyPress(event); }

// One compare dialog at a time: a second one would open a second index object on each database.
void DesktopWidget::openCompareDialog() {
  if (compareDialog == nullptr) {
    install_gedcom_error_handler();
    compareDialog = new VCompareDialog{this, [this] { compareDialog = nullptr; }};
  }
  compareDialog->comeForward();
}

void DesktopWidget::reviewLastPairs() { showPairReview(this); }

// The compare's report is opened by name in the working directory when the compare ends.
void DesktopWidget::changeDirectory() {
  if (refuse_while_comparing(this)) return;
  showChangeDirDialog(this);
}

void DesktopWidget::dosShell() {
  runCommandInterpreter();
  // The toolkit writes only the cells it believes changed: mark every cell changed, or what the
  // shell left on the screen would stay wherever the desktop looks the same as before.
  if (auto* screen = getVirtualTerminal(); screen != nullptr && screen->data != nullptr) {
    const int cells = (screen->width + screen->right_shadow) * (screen->height + screen->bottom_shadow);
    for (int i = 0; i < cells; ++i) screen->data[i].attr.bit.no_changes = false;
  }
  getRootWidget()->redraw();
  putVTerm();
  forceTerminalUpdate();
}

void DesktopWidget::help() { showHelp(this, helpContextOf(getFocusWidget())); }

void DesktopWidget::quit() {
  if (refuse_while_comparing(this)) return;
  std::fflush(nullptr);  // every buffered stream of the program goes out before the end
  finalcut::FApplication::exit(0);
}

VMainApp::VMainApp() : finalcut::FApplication{g_no_arguments, g_arguments} {
  install_message_ui(&messageUi);
  desktop = std::make_unique<DesktopWidget>(this);
  finalcut::FWidget::setMainWidget(desktop.get());
  desktop->show();
}

VMainApp::~VMainApp() { install_message_ui(nullptr); }

VMainApp* VMainApp::running() { return dynamic_cast<VMainApp*>(finalcut::FApplication::getApplicationObject()); }

void VMainApp::pump() {
  if (isQuit()) return;  // a nested loop would forget that the program is ending
  pumpModalLevel = getModalDialogCounter();
  pumping = true;
  enterLoop();
  pumping = false;
}

// Runs after every turn of every event loop: ends the pump's own loop after its one turn, but
// not a modal dialog's loop opened inside it (help, a message box), which runs until it is done.
void VMainApp::processExternalUserEvent() {
  if (pumping && getModalDialogCounter() == pumpModalLevel) {
    pumping = false;
    exitLoop();
  }
}
