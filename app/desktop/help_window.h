// F1 help: a modal window with the topic of the item the user is working with, read from the
// help file KINFOLD.HLP in the current directory, else the installed one (format in
// app/desktop/help_file.h).
//
// FINAL CUT has no help contexts: widgets are given a context number here, and the context of
// the focused widget is that of the nearest registered widget among it and its parents.
#pragma once

#include <final/final.h>

// Shows the topic of the context in a modal "Help" window closed by Esc or its Close button. When
// the help file cannot be opened, shows an error box instead. Does nothing while help (or its
// error box) is already on the screen, so F1 inside help opens no second window.
void showHelp(finalcut::FWidget* parent, int context);

// Gives a widget a help context (replacing any earlier one).
void setHelpContext(const finalcut::FWidget* widget, int context);
// Forgets a widget's context: call it before the widget is destroyed when a later widget could
// be allocated at the same address.
void clearHelpContext(const finalcut::FWidget* widget);
// The context of the first registered widget from focused up through its parents; 0 when none is.
int helpContextOf(const finalcut::FWidget* focused);
