#include "app/desktop/main_app.h"

#include <cstdio>

#include "app/desktop/about_box.h"
#include "app/desktop/clock_view.h"

namespace {

// FApplication reads options of its own from the command line; the program takes none, and the
// toolkit must not see what the user typed.
int g_no_arguments = 1;
char g_program_name[] = "kinfold";
char* g_arguments[] = {g_program_name, nullptr};

}  // namespace

DesktopWidget::DesktopWidget(finalcut::FWidget* application) : finalcut::FWidget{application} {
  initMenuBar();
  initStatusLine();
  clock = new VClockView{&menuBar};
  showAboutBox(this);
}

void DesktopWidget::initMenuBar() {
  fileLine.setSeparator();
  exitItem.addCallback("clicked", this, &DesktopWidget::quit);
}

void DesktopWidget::initStatusLine() {
  exitKey.addCallback("activate", this, &DesktopWidget::quit);
}

void DesktopWidget::onKeyPress(finalcut::FKeyEvent* event) { finalcut::FWidget::onKeyPress(event); }

void DesktopWidget::quit() {
  std::fflush(nullptr);  // every buffered stream of the program goes out before the end
  finalcut::FApplication::exit(0);
}

VMainApp::VMainApp() : finalcut::FApplication{g_no_arguments, g_arguments} {
  desktop = std::make_unique<DesktopWidget>(this);
  finalcut::FWidget::setMainWidget(desktop.get());
  desktop->show();
}

VMainApp::~VMainApp() = default;
