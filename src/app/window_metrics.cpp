/*
 * Fills one process-wide WindowMetrics from the primary screen and a fixed UI font, then uses
 * those metrics to choose the main window's start rectangle. Until MeasureWindowMetrics runs, the
 * struct's defaults apply. Without a screen, the dpi falls back to 96 and the screen fields keep
 * their defaults.
 */
#include "app/window_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/fonts.h"
#include "settings/settings_record.h"

namespace tyld::app {

WindowMetrics& Metrics() {
  static WindowMetrics metrics;
  return metrics;
}

void MeasureWindowMetrics() {
  WindowMetrics& m = Metrics();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
  auto measure = [dpi](int points) {
    const platform::FontDescription lf =
        platform::MakeLogFont(QStringLiteral("ＭＳ ゴシック"), -(points * dpi / 72));
    return platform::MeasureFont(platform::ToQFont(lf), nullptr);
  };
  const platform::FontMetrics big = measure(12);
  m.UiCharWidth = big.cellWidth;
  m.UiCharHeight = static_cast<int>(1.2 * (big.height + big.leading));
  const platform::FontMetrics small = measure(10);
  m.SmallCharWidth = small.cellWidth;
  m.SmallCharHeight = small.height + small.leading;
  if (screen != nullptr) {
    const QRect avail = screen->availableGeometry();
    m.ScreenWidth = avail.width();
    m.ScreenHeight = avail.height();
    m.ScreenOrigin = avail.topLeft();
  }
}

QRect MainWindowFrameRect(const settings::SettingsRecord& r, const WindowMetrics& m) {
  // 64-bit: the stored placement is used as read, so any value must compare safely. Positions
  // count from the available area's corner, so a panel above or left of it does not push a
  // saved window out.
  const long long left = static_cast<long long>(r.WinLeft) - m.ScreenOrigin.x();
  const long long top = static_cast<long long>(r.WinTop) - m.ScreenOrigin.y();
  const long long width = r.WinWidth, height = r.WinHeight;
  // A zero WinScreenWidth rejects the record outright. The other tests keep the window inside the
  // available area and larger than ten UI characters in each direction.
  const bool saved = r.WinScreenWidth != 0 && left >= 0 && left <= m.ScreenWidth - width && top >= 0 &&
                     top <= m.ScreenHeight - height && 10LL * m.UiCharWidth < width && width < m.ScreenWidth &&
                     10LL * m.UiCharHeight < height && height < m.ScreenHeight;
  if (saved) return {r.WinLeft, r.WinTop, r.WinWidth, r.WinHeight};
  // Example: a 1920-wide area gives a width of 1536, and with 8-pixel characters x is 64, which
  // lies within the 384 pixels left over.
  const int width80 = m.ScreenWidth * 80 / 100;
  const int x = std::clamp(8 * m.UiCharWidth, 0, std::max(0, m.ScreenWidth - width80));
  return {m.ScreenOrigin.x() + x, m.ScreenOrigin.y(), width80, m.ScreenHeight};
}

}  // namespace tyld::app
