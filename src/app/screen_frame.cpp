#include "app/screen_frame.h"

#include <QCloseEvent>

namespace tyld::app {

ScreenFrame::ScreenFrame(QWidget* parent) : QMdiSubWindow(parent) {
  // A title and nothing to minimise, maximise or close: the two panes always stand side by
  // side, and the main window puts back any pane moved out of its half.
  setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setSystemMenu(nullptr);
}

void ScreenFrame::closeEvent(QCloseEvent* event) {
  // Only the end of the program closes a screen.
  if (!property("closingApp").toBool()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

QRect ScreenFrameRect(bool ascii, const QRect& area) {
  const int half = area.width() / 2;
  if (ascii) return QRect(0, 0, half, area.height());
  return QRect(half, 0, area.width() - half, area.height());
}

}  // namespace tyld::app
