#include "app/desktop/clock_view.h"

#include <cstring>
#include <ctime>

namespace {

constexpr int kWidth = 9;
constexpr int kTickMs = 100;  // often enough that the shown second never lags visibly

}  // namespace

VClockView::VClockView(finalcut::FWidget* menu_bar) : finalcut::FWidget{menu_bar} {
  setGeometry(finalcut::FPoint{static_cast<int>(menu_bar->getWidth()) - kWidth + 1, 1}, finalcut::FSize{kWidth, 1});
  addTimer(kTickMs);
}

void VClockView::update() {
  const std::time_t now = std::time(nullptr);
  char text[26];
  ctime_r(&now, text);  // "Www Mmm dd hh:mm:ss yyyy\n": the time of day from position 11
  std::memcpy(curTime, text + 11, 8);
  curTime[8] = '\0';
  if (std::strcmp(curTime, lastTime) == 0) return;
  std::memcpy(lastTime, curTime, sizeof lastTime);
  redraw();
  forceTerminalUpdate();
}

void VClockView::draw() {
  const auto& colors = getColorTheme();
  setColor(colors->menu_active_fg, colors->menu_active_bg);
  print() << finalcut::FPoint{1, 1} << curTime << ' ';
}

void VClockView::onTimer(finalcut::FTimerEvent*) {
  // The menu bar does not place its children when the terminal is resized.
  const int left = static_cast<int>(getParentWidget()->getWidth()) - kWidth + 1;
  if (getX() != left) {
    setPos(finalcut::FPoint{left, 1}, false);
    getParentWidget()->redraw();  // the bar's cells under the clock's old place
    redraw();
  }
  update();
}
