// The box that greets the user: the program's name, version and what it is for. It stays on the
// desktop as an ordinary window until the user closes it.
#pragma once

#include <final/final.h>

void showAboutBox(finalcut::FWidget* desktop);
