// kinfold-viewer-test FILE: one result viewer window on FILE in a bare desktop, for driving the
// viewer in a terminal. F2 writes the window to a stream, closes it and reads it back; Alt-X ends
// the program with status 0.
#include <final/final.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/desktop/file_viewer.h"

namespace {

class ViewerDesktop : public finalcut::FWidget {
 public:
  ViewerDesktop(finalcut::FWidget* application, std::string file_name)
      : finalcut::FWidget{application}, file{std::move(file_name)} {
    exitKey.addCallback("activate", this, &ViewerDesktop::quit);
    addAccelerator(finalcut::FKey::Meta_x);
  }

  void openWindow() {
    auto* window = new VFileWindow{file, this};
    if (!window->valid()) {
      // Nothing to show: the window goes, as in the program, once the error was seen. It was never
      // shown, so it can go at once.
      delete window;
      return;
    }
    window->show();
    window->fileViewer().setFocus();
  }

 private:
  void onAccel(finalcut::FAccelEvent* event) override {
    quit();
    event->accept();
  }
  // F2: the window is written to a stream, closed, and read back from the stream.
  void reopenFromStream() {
    auto* window = dynamic_cast<VFileWindow*>(getActiveWindow());
    if (window == nullptr) return;
    std::stringstream stream;
    window->fileViewer().write(stream);
    window->close();
    if (VFileWindow* again = VFileWindow::read(stream, this)) {
      again->show();
      again->fileViewer().setFocus();
      again->redraw();
      forceTerminalUpdate();
    }
  }

  void onKeyPress(finalcut::FKeyEvent* event) override {
    if (event->key() == finalcut::FKey::F2) {
      reopenFromStream();
      event->accept();
      return;
    }
    if (event->key() == finalcut::FKey::Meta_x) {
      quit();
      event->accept();
      return;
    }
    finalcut::FWidget::onKeyPress(event);
  }
  void quit() { finalcut::FApplication::exit(0); }

  std::string file;
  finalcut::FStatusBar statusLine{this};
  finalcut::FStatusKey exitKey{finalcut::FKey::Meta_x, "Exit", &statusLine};
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kinfold-viewer-test FILE\n");
    return 2;
  }
  const std::string file_name = argv[1];
  // The toolkit must not read the command line: it would take FILE for one of its options.
  int no_arguments = 1;
  finalcut::FApplication app{no_arguments, argv};
  ViewerDesktop desktop{&app, file_name};
  finalcut::FWidget::setMainWidget(&desktop);
  desktop.show();
  desktop.openWindow();
  return app.exec();
}
