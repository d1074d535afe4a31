/*
 * Turns the page format and layout into drawing coordinates. Every position is a count of
 * characters or lines times the character width cw_ and the line pitch lh_, offset by the page
 * origin (x0_, y0_). On screen it is also offset by the unprintable left and top margins, so that
 * the whole sheet can be drawn. Column, block, line and cell positions all build on TextX and
 * TextY, and the sheet edges add back the right and bottom margins.
 */
#include "binary/page_geometry.h"

#include <cmath>
#include <limits>

#include "binary/binary_layout.h"

namespace tyld::binary {

// Truncates toward zero. NaN maps to 0, and values beyond int's range are clamped to its ends, so
// the cast never sees an out-of-range double.
int ToDevice(double v) {
  constexpr double kMax = std::numeric_limits<int>::max();
  constexpr double kMin = std::numeric_limits<int>::min();
  if (std::isnan(v)) return 0;
  if (v >= kMax) return std::numeric_limits<int>::max();
  if (v <= kMin) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// On print, uL_ and uT_ are 0. On screen they shift everything by the unprintable left and top
// margins, converted from characters and lines.
PageGeometry::PageGeometry(const settings::BinaryPageFormat& fmt, const BinaryLayout& layout, double cw,
                           double lh, double x0, double y0, bool screen, int addressExtra)
    : fmt_(fmt),
      layout_(layout),
      cw_(cw),
      lh_(lh),
      x0_(x0),
      y0_(y0),
      uL_(screen ? layout.area.unprintLeft * cw : 0),
      uT_(screen ? layout.area.unprintTop * lh : 0),
      addressExtra_(addressExtra) {}

double PageGeometry::PrintableWidth() const { return layout_.area.charsAcrossExact * cw_; }
double PageGeometry::PrintableHeight() const { return layout_.area.linesDownExact * lh_; }

double PageGeometry::TextX() const { return (layout_.leftChars + x0_) * cw_ + uL_; }
double PageGeometry::TextY() const { return (layout_.topLines + y0_) * lh_ + uT_; }

double PageGeometry::ColumnX(std::int32_t c) const {
  return TextX() + static_cast<double>(c) * (static_cast<double>(layout_.gapChars) + kColumnChars) * cw_;
}
double PageGeometry::ColumnFrameWidth() const { return (fmt_.BinCharsPerLine + 1.0) * cw_; }
double PageGeometry::ColumnFrameHeight() const { return layout_.textLines * lh_; }

double PageGeometry::RangeX() const { return TextX() + cw_; }
double PageGeometry::RangeY() const { return TextY(); }
double PageGeometry::HeaderY() const { return TextY() + 2 * lh_; }
double PageGeometry::AddressX(std::int32_t c) const { return ColumnX(c) + cw_; }

double PageGeometry::ByteX(std::int32_t c, int s) const {
  // Nine characters plus any address digits beyond six, then three per byte, with one extra space
  // after byte 7. Byte 8 with no extra digits starts at 9 + 24 + 1 = 34 characters.
  return ColumnX(c) + (9 + addressExtra_ + 3 * s + (s > 7 ? 1 : 0)) * cw_;
}

double PageGeometry::CellX(std::int32_t c, int cell) const {
  // Cells start 59 characters in (plus the address extra) and sit 1.2 character widths apart, so
  // cell 5 is 6 widths past the first.
  return ColumnX(c) + (59 + addressExtra_) * cw_ + cell * 1.2 * cw_;
}

double PageGeometry::BlockY(std::int32_t k) const {
  // Blocks begin half a line below the text top, and each slot takes kBlockLines lines plus the
  // gap; LineY then puts row r at r + 3 pitches below its block's top.
  return TextY() + 0.5 * lh_ + k * (kBlockLines + layout_.blockGapLines) * lh_;
}
double PageGeometry::LineY(std::int32_t k, int r) const { return BlockY(k) + (r + 3) * lh_; }

double PageGeometry::FooterY() const {
  // Measured from the sheet top y0_ rather than TextY: the footer sits bottomLines - 1 lines above
  // the bottom of the printable area.
  return y0_ * lh_ + PrintableHeight() - (layout_.bottomLines - 1.0) * lh_ + uT_;
}

double PageGeometry::PageNumberCentreX(std::int32_t columns) const {
  if (fmt_.BinPageNoMode == settings::PageNumberPlace::OutputCentre) return x0_ * cw_ + PrintableWidth() * 0.5 + uL_;
  const std::int64_t k = columns;
  // Centre of the columns' span. With 2 columns of 80 characters and a gap of 4, the width is 164
  // and the centre is 82 characters past leftChars; odd widths halve downward.
  const std::int64_t width = std::int64_t{fmt_.BinCharsPerLine} * k + std::int64_t{layout_.gapChars} * (k - 1);
  return (x0_ + layout_.leftChars + static_cast<double>(width / 2)) * cw_ + uL_;
}

double PageGeometry::FileNameX(int textLength, double sw) const {
  // Right-aligns the text, in footer cell width sw, with four cells to spare, inside the
  // unprintable right margin.
  return x0_ * cw_ + PrintableWidth() - (textLength + 4) * sw -
         layout_.area.unprintRight * cw_ + uL_;
}

double PageGeometry::DateX() const { return (layout_.leftChars + x0_) * cw_ + uL_; }

double PageGeometry::SheetLeft() const { return x0_ * cw_; }
double PageGeometry::SheetTop() const { return y0_ * lh_; }
double PageGeometry::SheetRight() const {
  return SheetLeft() + uL_ + PrintableWidth() + layout_.area.unprintRight * cw_;
}
double PageGeometry::SheetBottom() const {
  return SheetTop() + uT_ + PrintableHeight() + layout_.area.unprintBottom * lh_;
}

}  // namespace tyld::binary
