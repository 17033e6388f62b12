// kinfold-chdir-test RESULT: the "Change Directory" dialog in a bare desktop, for driving it in a
// terminal. When the dialog closes, the working directory is written to RESULT and the program
// ends with status 0.
#include <final/final.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/desktop/chdir_dialog.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kinfold-chdir-test RESULT\n");
    return 2;
  }
  const std::string result_file = argv[1];
  {
    // The toolkit must not read the command line: it would take RESULT for one of its options.
    int no_arguments = 1;
    finalcut::FApplication app{no_arguments, argv};
    finalcut::FWidget desktop{&app};
    finalcut::FWidget::setMainWidget(&desktop);
    desktop.show();
    // A modal dialog runs its own event loop, so the application's loop is never needed.
    showChangeDirDialog(&desktop);
  }
  // Written once the terminal is restored, so that a failure message would be readable.
  std::ofstream result{result_file};
  result << std::filesystem::current_path().string() << '\n';
  return result.flush() ? 0 : 1;
}
