#pragma once
// Where a tool window opens: beside the page it works on rather than over it, and clear of
// the other tool windows, so none covers the data or another tool.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tyld::tools {

// The top-left corner for a window of `size` (frame included) on the `screen` area: right of
// `page`, else left, below or above it, moved along that side past the `taken` windows. When
// no place is free, the one that covers the least of the other tools, then of the page.
QPoint PlaceBeside(const QSize& size, const QRect& page, const QList<QRect>& taken, const QRect& screen);

// Moves the tool window (not yet shown) there: `page` is the widget showing the page, `others`
// the tool windows already open (hidden ones and null are left out).
void PlaceToolWindow(QWidget& tool, const QWidget& page, const QList<const QWidget*>& others);

}  // namespace tyld::tools
