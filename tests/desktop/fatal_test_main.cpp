// kinfold-fatal-test: the desktop, which half a second after start posts a fatal message as the
// engine does when a conversion meets a line it cannot read.
#include <sys/wait.h>

#include "app/desktop/main_app.h"
#include "app/message_sink.h"

namespace {

class FatalSoon : public finalcut::FWidget {
 public:
  explicit FatalSoon(finalcut::FWidget* parent) : finalcut::FWidget{parent} { addTimer(500); }

 private:
  void onTimer(finalcut::FTimerEvent*) override {
    delAllTimers();
    post_message(
        "GEDCOM ERROR:  Bad GEDCOM Error Number 206: a line that does not begin with a level number "
        "(test.ged, line 5)",
        mcFatal);
  }
};

}  // namespace

int main() {
  VMainApp app;
  FatalSoon trigger{finalcut::FWidget::getMainWidget()};
  return app.exec();
}
