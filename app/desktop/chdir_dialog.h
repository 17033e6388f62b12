// "Change Directory": a modal dialog that picks the program's working directory. FINAL CUT has no
// directory chooser, so it is built from a line edit and a list of sub-directories.
#pragma once

#include <final/final.h>

// Shows the dialog (help context 19). OK changes the working directory to the one typed or shown;
// Esc and Cancel leave it unchanged. A directory that cannot be entered shows an error box and
// keeps the dialog open.
void showChangeDirDialog(finalcut::FWidget* parent);
