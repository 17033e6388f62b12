#include "app/desktop/help_window.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "app/desktop/help_file.h"
#include "app/desktop/message_box.h"
#include "app/desktop/active_window.h"
#include "app/desktop/placement.h"
#include "gedlib/data_files.h"

namespace {

constexpr const char* kHelpFileName = "KINFOLD.HLP";  // the current folder's, else the installed one
constexpr int kWidth = 60;
constexpr int kHeight = 18;

bool g_help_in_use = false;
std::unordered_map<const finalcut::FWidget*, int> g_contexts;

// Releases the flag however the help ends.
class HelpInUse {
 public:
  HelpInUse() { g_help_in_use = true; }
  ~HelpInUse() { g_help_in_use = false; }
  HelpInUse(const HelpInUse&) = delete;
  HelpInUse& operator=(const HelpInUse&) = delete;
};

class HelpWindow final : public finalcut::FDialog {
 public:
  HelpWindow(finalcut::FWidget* parent, const HelpTopic& topic) : finalcut::FDialog{"Help", parent} {
    centreOnDesktop(this, kWidth, kHeight);
    text.setGeometry(finalcut::FPoint{1, 1}, finalcut::FSize{kWidth - 2, kHeight - 5});
    // One string for all lines: FTextView drops blank lines appended one by one.
    std::string page = " " + topic.title + "\n\n";
    for (const std::string& line : topic.body) page += " " + line + "\n";
    text.setText(finalcut::FString{page});
    closeButton.setGeometry(finalcut::FPoint{(kWidth - 2 - 10) / 2 + 1, kHeight - 3}, finalcut::FSize{10, 1});
    closeButton.addCallback("clicked", this, &HelpWindow::closeHelp);
    setModal();
    // The text has the focus so that the arrow keys scroll a long topic at once.
    text.setFocus();
  }

  void run() {
    exec();  // shows the window itself: a show() before it would keep the window up after Esc
    // Gives the screen back at once rather than at the desktop's next redraw.
    forceTerminalUpdate();
  }

 private:
  void closeHelp() { done(ResultCode::Reject); }

  finalcut::FTextView text{this};
  finalcut::FButton closeButton{"&Close", this};
};

}  // namespace

void showHelp(finalcut::FWidget* parent, int context) {
  if (g_help_in_use) return;
  const HelpInUse in_use;
  const KeepActiveWindow keep_active;
  const auto file = load_help_file(data_file_path(kHelpFileName));
  if (!file) {
    showMessage(parent, "Error", "Could not open help file");
    return;
  }
  HelpWindow window{parent, file->topic(context)};
  window.run();
}

void setHelpContext(const finalcut::FWidget* widget, int context) { g_contexts[widget] = context; }

void clearHelpContext(const finalcut::FWidget* widget) { g_contexts.erase(widget); }

int helpContextOf(const finalcut::FWidget* focused) {
  for (const finalcut::FWidget* widget = focused; widget != nullptr; widget = widget->getParentWidget()) {
    if (const auto found = g_contexts.find(widget); found != g_contexts.end()) return found->second;
  }
  return 0;
}
