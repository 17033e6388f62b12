// The status line at the bottom: "F1 Help", "Alt-X Exit", "Alt-V Toggle Video Mode" (the
// toolkit would show its own key names, "Meta+X-Exit"), and the hidden F10 for the menu bar,
// which the toolkit gives by itself.
#pragma once

#include <final/final.h>

class VStatusLine : public finalcut::FStatusBar {
 public:
  explicit VStatusLine(finalcut::FWidget* parent);

 private:
  void draw() override;

  finalcut::FStatusKey helpKey{finalcut::FKey::F1, "Help", this};
  finalcut::FStatusKey exitKey{finalcut::FKey::Meta_x, "Exit", this};
  finalcut::FStatusKey videoKey{finalcut::FKey::Meta_v, "Toggle Video Mode", this};

 public:
  finalcut::FStatusKey& help() { return helpKey; }
  finalcut::FStatusKey& exit() { return exitKey; }
  finalcut::FStatusKey& video() { return videoKey; }
};
