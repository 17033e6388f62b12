#include "app/desktop/compare_run.h"

#include <vector>

#include "app/desktop/active_window.h"
#include "app/desktop/file_viewer.h"
#include "app/desktop/help_window.h"
#include "app/desktop/message_box.h"
#include "app/desktop/progress_windows.h"
#include "match/compare.h"

namespace {

constexpr int kReportHelpContext = 2;

bool g_compare_running = false;

// For the length of a compare: the flag others ask, and a keyboard that never waits for input,
// so that a look for pending events costs no more than the look.
class CompareRunning {
 public:
  CompareRunning() : savedBlockingTime{finalcut::FKeyboard::getReadBlockingTime()} {
    g_compare_running = true;
    finalcut::FKeyboard::setReadBlockingTime(0);
  }
  ~CompareRunning() {
    finalcut::FKeyboard::setReadBlockingTime(savedBlockingTime);
    g_compare_running = false;
  }
  CompareRunning(const CompareRunning&) = delete;
  CompareRunning& operator=(const CompareRunning&) = delete;

 private:
  decltype(finalcut::FKeyboard::getReadBlockingTime()) savedBlockingTime;
};

void closeViewersOf(const std::string& path) {
  finalcut::FWidget* desktop = finalcut::FWidget::getMainWidget();
  std::vector<VFileWindow*> stale;
  for (auto* child : desktop->getChildren()) {
    auto* window = dynamic_cast<VFileWindow*>(child);
    if (window != nullptr && window->fileViewer().showsFile(path)) stale.push_back(window);
  }
  // Closed the toolkit's way (hidden now, deleted at its next turn), which moves the focus on
  // safely; hidden, a viewer no longer reads its file.
  for (VFileWindow* window : stale) {
    clearHelpContext(window);
    window->close();
  }
}

void showReport(const std::string& path) {
  finalcut::FWidget* desktop = finalcut::FWidget::getMainWidget();
  auto* window = new VFileWindow{path, desktop};
  if (!window->valid()) {  // the viewer has told the user why
    delete window;
    return;
  }
  setHelpContext(window, kReportHelpContext);
  window->show();
  makeActiveWindow(window);
  window->raiseWindow();
  window->fileViewer().setFocus();
  desktop->redraw();
}

}  // namespace

void compare_run(const std::string& your_std, const std::string& their_std, const std::string& report_path,
                 std::int16_t threshold) {
  closeViewersOf(report_path);
  {
    const CompareRunning running;
    compare_window_open();
    compare_databases(report_path.c_str(), your_std.c_str(), their_std.c_str(), threshold);
    compare_window_close();
  }
  showReport(report_path);
}

bool compare_is_running() { return g_compare_running; }

bool refuse_while_comparing(finalcut::FWidget* parent) {
  if (!g_compare_running) return false;
  showMessage(parent, "Information", kCompareRunningText);
  return true;
}
