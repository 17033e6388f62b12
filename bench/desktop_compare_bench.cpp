// The cost of keeping the desktop alive during a compare: runs the compare of yourDB and theirDB
// (current directory, with its rules file) inside the running desktop, either as the compare
// dialog runs it ("window": in a child process, with the "Searching For A Match" window fed from
// it and the desktop's event loop turning) or in the desktop's own process with the message
// sink's hooks doing nothing ("plain"), and appends the compare's wall time in seconds to
// bench-desktop-compare.txt as "MODE SECONDS".
//
// The desktop needs a terminal: run it in tmux or under script(1), e.g.
//   script -qec "bench_desktop_compare window" /dev/null
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/desktop/compare_run.h"
#include "app/desktop/main_app.h"
#include "match/database_compare.h"

namespace {

bool g_with_window = true;

class CompareOnce final : public finalcut::FWidget {
 public:
  explicit CompareOnce(finalcut::FWidget* parent) : finalcut::FWidget{parent} { addTimer(10); }

 private:
  void onTimer(finalcut::FTimerEvent*) override {
    delOwnTimers();
    const auto start = std::chrono::steady_clock::now();
    if (g_with_window) {
      compare_run("yourDB", "theirDB", "Out.STD", 200);
    } else {
      MessageUi silent;
      install_message_ui(&silent);
      compare_database_files("Out.STD", "yourDB", "theirDB", 200);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (std::FILE* out = std::fopen("bench-desktop-compare.txt", "a")) {
      std::fprintf(out, "%s %.3f\n", g_with_window ? "window" : "plain", took.count());
      std::fclose(out);
    }
    finalcut::FApplication::exit(0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "plain") != 0)) {
    std::fprintf(stderr, "usage: bench_desktop_compare window|plain\n");
    return 2;
  }
  g_with_window = std::strcmp(argv[1], "window") == 0;
  VMainApp app;
  CompareOnce compare{finalcut::FWidget::getMainWidget()};
  return app.exec();
}
