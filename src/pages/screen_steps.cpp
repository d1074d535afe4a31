/*
 * Runs the dialogs and checks that both screens share for paging, printing and fonts. The page and
 * print requests each pass RefuseWithoutPages, then a modal dialog, then a clamp into the
 * document's range, and give no value on refusal or Cancel. The font steps edit a
 * settings::FontState in place: RunFontDialog replaces its description and size, and MakeViewFont
 * may reset the whole state or only its scale. Callers therefore read the state again after these
 * calls.
 */
#include "pages/screen_steps.h"

#include <QFontDialog>
#include <algorithm>

#include "platform/fonts.h"
#include "platform/message_box.h"

namespace tyld::pages {
namespace {
// A zero or negative count both refuse. True means the message was shown and the caller stops.
bool RefuseWithoutPages(QWidget* view, PageIndex pageCount) {
  if (pageCount > 0) return false;
  platform::MessageBox(view, QStringLiteral("有効なデータがありません。"), QStringLiteral("印刷できません。"));
  return true;
}
}  // namespace

std::optional<PageIndex> AskPageToShow(QWidget* view, PageIndex currentPage, PageIndex pageCount) {
  if (RefuseWithoutPages(view, pageCount)) return std::nullopt;
  GoToPageDialog dialog(currentPage, pageCount, view);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The result is 0-based. With 5 pages, an entry of 7 becomes 4 and -1 becomes 0.
  return std::clamp<PageIndex>(dialog.Result(), 0, pageCount - 1);
}

std::optional<PrintRange> AskPrintRange(QWidget* view, PageIndex currentPage, PageIndex pageCount, bool colour) {
  if (RefuseWithoutPages(view, pageCount)) return std::nullopt;
  PrintRangeDialog dialog(currentPage, pageCount, colour, view);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  PrintRange r = dialog.Result();
  // The print range is 1-based, and the end is never before the start. With 5 pages, start 3 and
  // end 1 become 3..3.
  r.startPage = std::clamp<PageIndex>(r.startPage, 1, pageCount);
  r.endPage = std::clamp<PageIndex>(r.endPage, r.startPage, pageCount);
  return r;
}

bool RunFontDialog(QWidget* view, settings::FontState& font) {
  bool ok = false;
  // Falls back to 96 when the widget reports no DPI.
  const int dpi = view->logicalDpiY() > 0 ? view->logicalDpiY() : 96;
  QFont initial = platform::ToQFont(font.logFont);
  initial.setPointSizeF(font.PointTenths() / 10.0);
  // The dialog lists installed families only: a stored face the system substitutes
  // ("ＭＳ ゴシック") starts it on the family really drawn.
  initial.setFamily(QFontInfo(initial).family());
  const QFont chosen = QFontDialog::getFont(&ok, initial, view, QStringLiteral("フォント指定"));
  // Only family, size, bold and italic count as a change. Other attributes the dialog returns are
  // ignored.
  const bool changed = ok && !(chosen.family() == initial.family() && chosen.pointSizeF() == initial.pointSizeF() &&
                               chosen.bold() == initial.bold() && chosen.italic() == initial.italic());
  if (changed) {
    // 80 is what gets stored unless FromQFont writes another value.
    int tenths = 80;
    font.logFont = platform::FromQFont(chosen, dpi, &tenths);
    font.choice.pointSize = tenths;
  }
  // Runs even when nothing changed, so a stored font giving zero height is reported again. The
  // division drops tenths, so 9.5 pt counts as 9.
  if (platform::MultiplyDivide(font.PointTenths() / 10, dpi, 72) == 0)
    platform::MessageBox(view, QStringLiteral("文字高さの計算に失敗しました。"),
                         QStringLiteral("フォント指定に無理があるようです。"));
  return changed;
}

QString FontStatusText(const settings::FontState& font, bool fixedPitch, settings::ZoomFit fit) {
  // Truncates to whole ratios. 2.0 gives "2/1", 0.5 gives "1/2", and 0.4 also gives "1/2" because
  // 2.5 is cut to 2.
  QString scale = font.scale >= 1.0 ? QStringLiteral("%1/1").arg(static_cast<int>(font.scale))
                                    : QStringLiteral("1/%1").arg(static_cast<int>(1.0 / font.scale));
  // A fitted scale is seldom a whole ratio: the title says what it follows.
  if (fit == settings::ZoomFit::Width) scale = QStringLiteral("幅合わせ");
  if (fit == settings::ZoomFit::Page) scale = QStringLiteral("頁合わせ");
  return QStringLiteral("ｽｹｰﾙ=%1◆%2ﾋﾟ%3ﾎﾟ %4◆")
      .arg(scale, fixedPitch ? QStringLiteral("固") : QStringLiteral("変"))
      .arg(font.PointTenths() / 10.0)
      .arg(platform::FaceName(font.logFont));
}

platform::ScreenFont MakeViewFont(QWidget* view, settings::FontState& font, int lineSpacing, int shownSize) {
  auto make = [&] { return platform::MakeScreenFont(font.logFont, font.PointTenths(), font.scale, lineSpacing, view); };
  platform::ScreenFont f = make();
  if (f.status == platform::ScreenFont::Status::BaseFailed) {
    platform::MessageBox(view, QStringLiteral("font size=%1 ポイントのフォント計算に失敗しました。").arg(shownSize),
                         QStringLiteral("フォントを初期化します。"));
    // The reset comes before the second attempt, so the scale check below sees that attempt's
    // result. A second BaseFailed is not retried.
    font = settings::FontState{};
    f = make();
  }
  if (f.status == platform::ScreenFont::Status::ScaleFailed) {
    platform::MessageBox(view, QStringLiteral("指定スケール %1 でフォントが作れません。").arg(font.scale),
                         QStringLiteral("デフォルトスケールにもどします。"));
    // Only the stored scale changes here. f is not made again in this call.
    font.scale = 1.0;
  }
  return f;
}

}  // namespace tyld::pages
