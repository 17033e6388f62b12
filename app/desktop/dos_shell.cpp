/*
 * Lets the user leave the desktop for a command interpreter and come back. The terminal settings
 * are saved, the terminal is handed back and cleared, and the interpreter runs in a forked child
 * while this process blocks on it. The saved settings and the desktop's screen modes are then put
 * back.
 */
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop/dos_shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/desktop/desktop_ui.h"

namespace {

void write_text(const char* text) {
  if (::write(STDOUT_FILENO, text, std::strlen(text)) < 0) {
    // Nothing to do about a terminal that refuses output.
  }
}

// An empty variable counts as unset, so an empty COMSPEC falls through to SHELL.
const char* command_interpreter() {
  for (const char* variable : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "/bin/sh";
}

void run_and_wait(const char* program) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(program, program, static_cast<char*>(nullptr));
    std::_Exit(127);  // the interpreter could not be started: back to the desktop at once
  }
  if (child < 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void runCommandInterpreter() {
  std::fflush(nullptr);
  const termios saved = finalcut::FTermios::getTTY();
  restore_terminal();
  write_text("\x1b[H\x1b[2J");
  write_text("Type exit to return...");
  run_and_wait(command_interpreter());

  finalcut::FTermios::setTTY(saved);
  write_text("\x1b[?1049h\x1b[?1000h\x1b[?1002h\x1b[?1006h");
  finalcut::FVTerm::getFOutput()->clearTerm();
}
