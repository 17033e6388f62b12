#include "app/desktop/compare_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/desktop/active_window.h"
#include "app/desktop/engine_process.h"
#include "app/desktop/file_viewer.h"
#include "app/desktop/help_window.h"
#include "app/desktop/main_app.h"
#include "app/desktop/message_box.h"
#include "app/desktop/pair_review_window.h"
#include "app/desktop/progress_windows.h"
#include "app/message_sink.h"
#include "gedcom/database_conversion.h"
#include "gedlib/data_files.h"
#include "match/database_compare.h"

namespace {

constexpr int kReportHelpContext = 2;

// How long the desktop waits for the child's reports at a time: during a compare the desktop has
// its turn after each wait, so this bounds how long a key waits to be handled.
constexpr int kCompareWaitMs = 20;
constexpr int kConversionWaitMs = 50;
// The warnings a conversion's box lists: what fits on an 80 by 24 screen beside the rest.
constexpr std::size_t kDesktopSummaryWarnings = 5;

bool g_compare_running = false;

// For the length of a compare: the flag others ask, and a keyboard that never waits for input:
// the wait for the child's reports is the desktop's pause.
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

class ConversionListener final : public EngineListener {
 public:
  explicit ConversionListener(VProgressWindow& window) : window{window} {}
  void conversionPercent(int percent) override { window.showPercent(percent); }

 private:
  VProgressWindow& window;
};

class CompareListener final : public EngineListener {
 public:
  void compareField(MessageChannel channel, const std::string& text) override {
    show_progress_field(channel, text.c_str());
  }
};

void showFailure(const std::string& text) { showMessage(finalcut::FWidget::getMainWidget(), "Error", text); }

// The conversion's summary as the child sends it: the warnings file on the first line (empty
// when there were no warnings), then the summary's lines.
std::string encodeSummary(const char* gedcom_path, const ConversionSummary& summary) {
  std::string text = summary.warnings > 0 ? summary.log_path : std::string{};
  // The box names the file as the dialog lists it; the warnings name its whole path.
  const char* slash = std::strrchr(gedcom_path, '/');
  const char* name = slash != nullptr ? slash + 1 : gedcom_path;
  for (const std::string& line : conversion_summary_lines(name, summary, kDesktopSummaryWarnings)) {
    text += "\n" + line;
  }
  return text;
}

void showReport(const std::string& path);

// After a conversion that met warnings: its summary in a box, which offers to show them all.
// True when the user chose to see them.
bool showWarnings(const std::string& encoded) {
  const std::size_t first_line_end = encoded.find('\n');
  if (first_line_end == std::string::npos || first_line_end == 0) return false;  // no warnings
  const std::string log_path = encoded.substr(0, first_line_end);
  const std::string text = encoded.substr(first_line_end + 1) + "\n\nView all warnings in " + log_path + "?";
  bool view = false;
  {
    const KeepActiveWindow keep_active;  // until the box is gone: the viewer is to be the active window
    finalcut::FMessageBox box{"Conversion Warnings", wrapText(text, kMessageWidth),
                              finalcut::FMessageBox::ButtonType::Yes, finalcut::FMessageBox::ButtonType::No,
                              finalcut::FMessageBox::ButtonType::Reject, finalcut::FWidget::getMainWidget()};
    view = box.exec() == finalcut::FMessageBox::ButtonType::Yes;
  }
  if (view) showReport(log_path);
  return view;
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

ConversionOutcome run_conversion(const std::string& gedcom_path, const std::string& base, bool begin_new) {
  EngineProcess conversion;
  {
    VProgressWindow window;
    const bool started = conversion.start(
        [&] {
          // The conversion adds the file's submitter to `submit` here: a folder without one
          // starts from the installed template.
          std::string source;
          if (provide_local_copy("submit", &source) == LocalCopy::failed) {
            const std::string text = "cannot copy " + source + " into the current directory: " + std::strerror(errno);
            post_message(text.c_str(), mcFatal);
          }
          const ConversionSummary summary = convert_into_database(gedcom_path.c_str(), base.c_str(), begin_new);
          send_engine_result(encodeSummary(gedcom_path.c_str(), summary));
        });
    ConversionListener listener{window};
    while (started && conversion.wait(kConversionWaitMs, listener)) {
    }
  }
  if (conversion.succeeded()) {
    return showWarnings(conversion.result()) ? ConversionOutcome::warnings_shown : ConversionOutcome::converted;
  }
  showFailure(conversion.failure("conversion"));
  return ConversionOutcome::failed;
}

bool compare_run(const std::string& your_base, const std::string& their_base, const std::string& report_path,
                 std::int16_t threshold) {
  // The report is replaced by a new file when the compare succeeds: the viewers to close then are
  // those on the file that the name stands for now, held open meanwhile so that it can be named.
  const int previous_report = ::open(report_path.c_str(), O_RDONLY | O_CLOEXEC);
  EngineProcess compare;
  {
    const CompareRunning running;
    compare_window_open();
    const bool started = compare.start([&] {
      compare_database_files(report_path.c_str(), your_base.c_str(), their_base.c_str(), threshold);
    });
    CompareListener listener;
    VMainApp* desktop = VMainApp::running();
    while (started && compare.wait(kCompareWaitMs, listener)) {
      refresh_compare_window();
      if (desktop != nullptr) desktop->pump();
    }
    compare_window_close();
  }
  if (!compare.succeeded()) {
    if (previous_report >= 0) ::close(previous_report);
    showFailure(compare.failure("compare"));  // the previous report, and any viewer on it, stay
    return false;
  }
  if (previous_report >= 0) {
    closeViewersOf("/proc/self/fd/" + std::to_string(previous_report));
    ::close(previous_report);
  }
  showReport(report_path);
  reopenPairReview(report_path);  // over the report, whose head stays in sight
  return true;
}

bool compare_is_running() { return g_compare_running; }

bool refuse_while_comparing(finalcut::FWidget* parent) {
  if (!g_compare_running) return false;
  showMessage(parent, "Information", kCompareRunningText);
  return true;
}
