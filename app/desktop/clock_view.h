// The time of day in the rightmost 9 columns of the top line, over the menu bar.
#pragma once

#include <final/final.h>

class VClockView : public finalcut::FWidget {
 public:
  explicit VClockView(finalcut::FWidget* menu_bar);

  // Takes the time of day; redraws only when the second has changed.
  void update();

 private:
  void draw() override;
  void onTimer(finalcut::FTimerEvent*) override;

  char lastTime[9] = "        ";
  char curTime[9] = "        ";
};
