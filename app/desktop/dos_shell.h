// "DOS Shell": the desktop steps aside for the user's command interpreter and comes back whole
// when it ends.
#pragma once

#include <final/final.h>

// Runs $COMSPEC, else $SHELL, else /bin/sh, on a cleared screen after "Type EXIT to return...",
// with the terminal as the shell expects it (normal screen, echo, no mouse reporting); when it
// ends, takes the terminal back for the desktop and clears it. The caller then redraws every cell.
void runCommandInterpreter();
