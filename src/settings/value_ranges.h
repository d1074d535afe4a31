#pragma once
// The ranges the page-format dialogs allow. Values read from the settings file are taken
// into them before anything lays out or draws with them, so no stored value (a file of
// another program, a damaged one) can overflow the arithmetic or blow up memory; the file
// keeps its bytes until the user changes the value.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "settings/page_format.h"

namespace tyld::settings {

inline constexpr std::int32_t kMaxMillimetres = 999;  // margins, gaps, non-printable areas
inline constexpr std::int32_t kMinLineSpacing = 0;     // tenths of the character height added
inline constexpr std::int32_t kMaxLineSpacing = 100;
inline constexpr std::int32_t kMaxColumns = 999;
inline constexpr std::int32_t kMinTabWidth = 1;
inline constexpr std::int32_t kMaxTabWidth = 8;
// Layout results the file carries; the layouts recompute them.
inline constexpr std::int32_t kMaxLayoutCount = 99999;
inline constexpr std::int32_t kMaxPointTenths = 9990;   // 999 points
inline constexpr std::int32_t kMaxFontPixels = 16384;
inline constexpr double kMinFontScale = 1.0 / 64;
inline constexpr double kMaxFontScale = 64;

constexpr std::int32_t Millimetres(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, kMaxMillimetres); }

inline UnprintMargins Clamped(UnprintMargins u) {
  for (std::int32_t* v : {&u.top, &u.bottom, &u.left, &u.right}) *v = Millimetres(*v);
  return u;
}

inline AsciiPageFormat Clamped(AsciiPageFormat f) {
  for (std::int32_t* v : {&f.AscMarginTop, &f.AscMarginBottom, &f.AscMarginLeft, &f.AscColumnGap}) *v = Millimetres(*v);
  f.AscLineSpacing = std::clamp(f.AscLineSpacing, kMinLineSpacing, kMaxLineSpacing);
  f.AscColumns = std::clamp<std::int32_t>(f.AscColumns, 1, kMaxColumns);
  f.AscCharsPerLine = std::clamp<std::int32_t>(f.AscCharsPerLine, 1, kMaxLayoutCount);
  f.AscLinesPerPage = std::clamp<std::int32_t>(f.AscLinesPerPage, 1, kMaxLayoutCount);
  f.AscTabWidth = std::clamp(f.AscTabWidth, kMinTabWidth, kMaxTabWidth);
  return f;
}

inline BinaryPageFormat Clamped(BinaryPageFormat f) {
  for (std::int32_t* v : {&f.BinMarginTop, &f.BinMarginBottom, &f.BinMarginLeft, &f.BinColumnGap, &f.BinBlockGap})
    *v = Millimetres(*v);
  f.BinLineSpacing = std::clamp(f.BinLineSpacing, kMinLineSpacing, kMaxLineSpacing);
  f.BinColumns = std::clamp<std::int32_t>(f.BinColumns, 1, kMaxColumns);
  f.BinBlocksPerColumn = std::clamp<std::int32_t>(f.BinBlocksPerColumn, 1, kMaxLayoutCount);
  return f;
}

// The font: point size and pixel sizes within what a font dialog offers, the display
// scale within what halving and doubling reach in practice (not a number reads as 1).
inline FontState Clamped(FontState s) {
  s.choice.pointSize = std::clamp<std::int32_t>(s.choice.pointSize, 0, kMaxPointTenths);
  s.logFont.height = std::clamp<std::int32_t>(s.logFont.height, -kMaxFontPixels, kMaxFontPixels);
  s.logFont.width = std::clamp<std::int32_t>(s.logFont.width, -kMaxFontPixels, kMaxFontPixels);
  s.scale = std::isfinite(s.scale) ? std::clamp(s.scale, kMinFontScale, kMaxFontScale) : 1.0;
  return s;
}

}  // namespace tyld::settings
