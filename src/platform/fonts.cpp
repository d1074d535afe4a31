/*
 * Bridges the program's GDI-style font descriptions, which hold a Shift-JIS face name, a signed
 * pixel height, a weight and flag bytes, and Qt fonts. Face names pass through the CP932 converter
 * in both directions, ToQFont and FromQFont translate sizes and styles, and MeasureFont derives
 * the cell metrics used for fixed-pitch text. InstallFontSubstitutions registers free fallbacks
 * for the Japanese MS faces.
 */
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <QPaintDevice>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/codepage.h"

namespace tyld::platform {

void InstallFontSubstitutions() {
  const QString noto = QStringLiteral("Noto Sans Mono CJK JP");
  const std::pair<QString, QStringList> substitutes[] = {
      {QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("IPAGothic"), noto}},
      {QStringLiteral("ＭＳ Ｐゴシック"), {QStringLiteral("IPAPGothic"), noto}},
      {QStringLiteral("ＭＳ 明朝"), {QStringLiteral("IPAMincho"), noto}},
      {QStringLiteral("ＭＳ Ｐ明朝"), {QStringLiteral("IPAPMincho"), noto}},
      {QStringLiteral("MS Gothic"), {QStringLiteral("IPAGothic"), noto}},
      {QStringLiteral("MS Mincho"), {QStringLiteral("IPAMincho"), noto}},
  };
  // Each face is listed under both its Japanese and its Latin spelling with the same fallbacks,
  // tried in order: the IPA face first, then Noto Sans Mono CJK JP.
  for (const auto& [face, free] : substitutes) {
#ifdef _WIN32
    // Windows has the faces the settings name; only a system without them (Wine, a
    // Windows without Japanese fonts) falls back to the free ones, when they are installed.
    if (QFontDatabase::hasFamily(face)) continue;
#endif
    QFont::insertSubstitutions(face, free);
  }
}

QString FaceName(const FontDescription& font) {
  // Bytes without a CP932 character come out as their Latin-1 fallback rather than being dropped.
  return QString::fromStdU16String(codepage::ToUtf16(font.Face()));
}

FontDescription MakeLogFont(const QString& face, int height) {
  FontDescription f;
  f.height = height;
  f.charSet = kShiftJisCharSet;
  // Characters of the face that CP932 lacks are stored as kSubstitute.
  f.SetFace(codepage::FromUtf16(face.toStdU16String()));
  return f;
}

QFont ToQFont(const FontDescription& lf) {
  QFont f(FaceName(lf));
  // The height may be stored with either sign, so only its size is used; a height of 0 falls back
  // to 12 pixels.
  const int px = std::abs(lf.height);
  f.setPixelSize(px > 0 ? px : 12);
  // A GDI weight of 600 or more counts as bold.
  if (lf.weight >= 600) f.setBold(true);
  f.setItalic(lf.italic != 0);
  f.setUnderline(lf.underline != 0);
  f.setStrikeOut(lf.strikeOut != 0);
  // With kerning off, a glyph's advance does not depend on its neighbour.
  f.setKerning(false);
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

FontMetrics MeasureFont(const QFont& font, QPaintDevice* device) {
  const QFontMetrics fm = device != nullptr ? QFontMetrics(font, device) : QFontMetrics(font);
  FontMetrics m;
  m.ascent = fm.ascent();
  // The height excludes leading, and a negative leading reported by Qt is clamped to 0.
  m.height = fm.ascent() + fm.descent();
  m.leading = std::max(0, fm.leading());
  // Decide the pitch by comparing advances: font databases call IPAGothic proportional.
  const int narrow = fm.horizontalAdvance(QLatin1Char('i'));
  const int wide = fm.horizontalAdvance(QLatin1Char('W'));
  m.fixedPitch = narrow == wide;
  // GDI's average width of a fixed CJK font is the half-width cell, not the full width.
  m.cellWidth = m.fixedPitch ? fm.horizontalAdvance(QLatin1Char('x')) : fm.averageCharWidth();
  // This fallback covers a metric of 0 or less and keeps the width at least 1.
  if (m.cellWidth <= 0) m.cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('x')));
  return m;
}

FontDescription FromQFont(const QFont& font, int dpiY, int* tenths) {
  // pointSizeF is not positive when the font was sized in pixels, so points come from pixels.
  // Example: 16 px at dpiY 96 gives 12 pt, tenths 120 and height -16; the negative height follows
  // the GDI character-height convention.
  const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / dpiY;
  if (tenths != nullptr) *tenths = static_cast<int>(std::lround(pt * 10));
  FontDescription lf = MakeLogFont(font.family(), -static_cast<int>(std::lround(pt * dpiY / 72.0)));
  lf.weight = font.bold() ? 700 : 400;
  lf.italic = font.italic() ? 1 : 0;
  lf.underline = font.underline() ? 1 : 0;
  lf.strikeOut = font.strikeOut() ? 1 : 0;
  lf.pitchAndFamily = kFixedPitchModern;
  return lf;
}

}  // namespace tyld::platform
