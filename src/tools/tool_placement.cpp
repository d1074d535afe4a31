#include "tools/tool_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <numeric>

namespace tyld::tools {
namespace {

long long Overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

}  // namespace

QPoint PlaceBeside(const QSize& size, const QRect& page, const QList<QRect>& taken, const QRect& screen) {
  const int w = size.width();
  const int h = size.height();
  // Along each side: level with the page's edge, and past each window already there.
  QList<int> downs = {page.top()};
  QList<int> acrosses = {page.left()};
  for (const QRect& t : taken) {
    downs << t.bottom() + 1;
    acrosses << t.right() + 1;
  }
  QList<QPoint> candidates;
  for (const int x : {page.right() + 1, page.left() - w})
    for (const int y : downs) candidates << QPoint(x, y);
  for (const int y : {page.bottom() + 1, page.top() - h})
    for (const int x : acrosses) candidates << QPoint(x, y);
  // Nothing beside fits: the page's corners, so at least the rest of it shows.
  candidates << QPoint(page.right() + 1 - w, page.bottom() + 1 - h) << QPoint(page.left(), page.bottom() + 1 - h);

  QPoint best = screen.topLeft();
  long long bestCost = std::numeric_limits<long long>::max();
  for (const QPoint& c : candidates) {
    // Kept on the screen area (a window larger than it starts at its corner).
    const QRect r(std::max(screen.left(), std::min(c.x(), screen.right() + 1 - w)),
                  std::max(screen.top(), std::min(c.y(), screen.bottom() + 1 - h)), w, h);
    // Covering another tool weighs more than covering the page.
    const long long cost = std::accumulate(taken.begin(), taken.end(), Overlap(r, page),
                                           [&r](long long sum, const QRect& t) { return sum + 4 * Overlap(r, t); });
    if (cost < bestCost) {
      bestCost = cost;
      best = r.topLeft();
    }
  }
  return best;
}

void PlaceToolWindow(QWidget& tool, const QWidget& page, const QList<const QWidget*>& others) {
  const QScreen* screen = page.screen();
  if (screen == nullptr) return;
  tool.adjustSize();
  // The window manager frames the tool as it framed the main window.
  const QWidget* main = page.window();
  const QSize frame = main->frameGeometry().size() - main->size();
  QList<QRect> taken;
  for (const QWidget* other : others)
    if (other != nullptr && other->isVisible()) taken << other->frameGeometry();
  const QRect shown(page.mapToGlobal(QPoint(0, 0)), page.size());
  tool.move(PlaceBeside(tool.size() + frame, shown, taken, screen->availableGeometry()));
}

}  // namespace tyld::tools
