// kinfold: the desktop. --help and --version are answered without starting the terminal UI;
// every other command-line argument is accepted and has no effect.
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "app/desktop/main_app.h"

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs("usage: kinfold [--help | --version]\n"
               "\n"
               "Kinfold's desktop in the terminal: converts two GEDCOM files into person databases\n"
               "(F3, Open & Compare GEDCOM) and shows the persons both files share in the report\n"
               "Out.STD. It works in the current directory, which must hold km.grm, rules and submit\n"
               "or find them installed; F1 shows help from KINFOLD.HLP, Alt-X leaves the program.\n"
               "kinfold-cli runs the same engine from the shell; man kinfold tells more.\n",
               stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kinfold %s\n", KINFOLD_VERSION);
    return 0;
  }
  VMainApp app;
  return app.exec();
}
