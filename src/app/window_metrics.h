#pragma once
// Metrics of the user-interface font, used to place the main window and the child frames.
#include <QRect>

namespace tyld::settings {
struct SettingsRecord;
}

namespace tyld::app {

struct WindowMetrics {
  int UiCharWidth = 8;
  int UiCharHeight = 19;
  int SmallCharWidth = 7;
  int SmallCharHeight = 14;
  // The screen area windows may take (without panels and task bars): its size, and where
  // it starts on the desktop.
  int ScreenWidth = 1024;
  int ScreenHeight = 768;
  QPoint ScreenOrigin;
  QRect MainClientRect;
  int BarAreaHeight = 0;
  int DialogFrameWidth = 3;
};

// The process-wide metrics.
WindowMetrics& Metrics();
// Measures the 12- and 10-point UI fonts and the screen.
void MeasureWindowMetrics();

// The main window's outer rectangle (frame included) at start: the saved one when it lies
// within the available screen area and is neither tiny nor as large as the area, else the
// default, which fills the area's height and so fits it whole.
QRect MainWindowFrameRect(const settings::SettingsRecord& record, const WindowMetrics& m);

}  // namespace tyld::app
