/*
 * Turns printer, font and format settings into the ASCII page layout, and the layout into pixel
 * positions on a sheet. ComputeAsciiLayout measures the printable area in lines and characters and
 * derives the margins and the largest text block. ApplyLayoutLimits copies those maxima into the
 * format. The sheet helpers and SheetGeometry read the format's counts and the layout's margins
 * together. SaturateInt keeps every derived value inside int.
 */
#include "ascii/ascii_layout.h"

#include <algorithm>
#include <limits>

#include "platform/page_units.h"

namespace tyld::ascii {
namespace {

// NaN becomes 0, and out-of-range values clamp to the int limits, so huge margins or font sizes
// cannot overflow the conversion.
int SaturateInt(double x) {
  if (!(x == x)) return 0;  // NaN
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(x, lo, hi));
}

int SaturateInt(long long x) {
  return static_cast<int>(std::clamp<long long>(x, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

platform::FontDescription PrinterFontFor(const platform::FontDescription& asciiFont, int pointTenths,
                                 int dpiY) {
  return platform::FontForDevice(asciiFont, pointTenths, dpiY);
}

AsciiLayout ComputeAsciiLayout(const platform::DeviceMetrics& printer,
                               const platform::FontMetrics& font,
                               const settings::UnprintMargins& unprint, settings::Orientation orientation,
                               const settings::AsciiPageFormat& fmt) {
  AsciiLayout out;
  out.area = pages::ComputePrintableArea(printer, font, fmt.AscLineSpacing, orientation, unprint);
  const pages::PrintableArea& a = out.area;

  out.topLines = a.MarginLines(fmt.AscMarginTop);
  // This margin then grows for the footer: a 3-line margin becomes 5 when the date, the page
  // number or the file name is on. With only line numbers on, it becomes at least
  // kFooterMarginLines.
  out.bottomLines = a.MarginLines(fmt.AscMarginBottom);
  // The date, page number and file name take two lines of their own. The row range that
  // line numbers add alone stands in the bottom margin, which must hold it.
  if (fmt.AscDateMode != settings::FooterDate::Off || fmt.AscPageNoMode != settings::PageNumberPlace::Off ||
      fmt.AscFileNameMode != settings::FooterFileName::Off)
    out.bottomLines = SaturateInt(static_cast<long long>(out.bottomLines) + 2);
  else if (HasFooter(fmt))
    out.bottomLines = std::max(out.bottomLines, pages::kFooterMarginLines);

  const long long lines = static_cast<long long>(a.linesDown) - out.topLines - out.bottomLines;
  // Never below 1, even when the margins take more lines than the page has.
  out.maxLinesPerPage = std::max(1, SaturateInt(lines));

  out.leftChars = a.MarginChars(fmt.AscMarginLeft);
  out.gapChars = a.MarginChars(fmt.AscColumnGap);

  const int k = ColumnsPerSheet(fmt, out);
  // Example: 100 characters across, 2 columns, a 4-character gap and a 10-character left margin
  // give (100 - 4 - 10) / 2 = 43, less 2 for 41 per line. The result is at least 1.
  long long q = (static_cast<long long>(a.charsAcross) - static_cast<long long>(out.gapChars) * (k - 1) -
                 out.leftChars) /
                k;
  q = q == 2 ? 1 : q - 2;
  out.maxCharsPerLine = std::max(1, SaturateInt(q));
  return out;
}

AsciiLayout ComputeAsciiLayout(platform::Canvas& printer, const platform::FontDescription& asciiFont,
                               int pointTenths, const settings::UnprintMargins& unprint,
                               settings::Orientation orientation, const settings::AsciiPageFormat& fmt) {
  const platform::DeviceMetrics caps = printer.Device();
  platform::FontMetrics metrics;  // zero when no font can be made: the pure layout copes
  if (printer.SelectFont(PrinterFontFor(asciiFont, pointTenths, caps.dpiY)))
    metrics = printer.Metrics();
  return ComputeAsciiLayout(caps, metrics, unprint, orientation, fmt);
}

void ApplyLayoutLimits(const AsciiLayout& layout, settings::AsciiPageFormat& fmt) {
  fmt.AscCharsPerLine = layout.maxCharsPerLine;
  fmt.AscLinesPerPage = layout.maxLinesPerPage;
}

int ColumnsPerSheet(const settings::AsciiPageFormat& fmt, const AsciiLayout& layout) {
  // More columns than characters across cannot stand on the sheet.
  return std::clamp(fmt.AscColumns, 1, std::max(1, layout.area.charsAcross));
}

int UpdateSheetCount(std::int64_t columnPageCount, const settings::AsciiPageFormat& fmt, const AsciiLayout& layout,
                     int& currentSheet) {
  const int k = ColumnsPerSheet(fmt, layout);
  // Ceiling division: 5 column pages at 2 per sheet give 3 sheets. The current sheet is only ever
  // lowered, to the last sheet, and becomes -1 when there are no sheets.
  const int sheets =
      columnPageCount <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>((columnPageCount - 1) / k + 1, INT32_MAX));
  if (currentSheet >= sheets) currentSheet = sheets - 1;
  return sheets;
}

bool HasFooter(const settings::AsciiPageFormat& fmt) {
  return fmt.AscDateMode != settings::FooterDate::Off || fmt.AscPageNoMode != settings::PageNumberPlace::Off ||
         fmt.AscLineNoMode != settings::LineNumbers::Off || fmt.AscFileNameMode != settings::FooterFileName::Off;
}

SheetRowRange SheetRows(const settings::AsciiPageFormat& fmt, const AsciiLayout& layout, int sheet,
                        std::int64_t totalRows) {
  // Rows are 1-based: with 50 lines and 2 columns, sheet 1 covers rows 101 to 200, cut at
  // totalRows. Past the end, last falls below first.
  const std::int64_t perSheet =
      static_cast<std::int64_t>(std::max(1, fmt.AscLinesPerPage)) * ColumnsPerSheet(fmt, layout);
  SheetRowRange r;
  r.first = sheet * perSheet + 1;
  r.last = std::min<std::int64_t>((sheet + 1) * perSheet, totalRows);
  return r;
}

SheetGeometry::SheetGeometry(const settings::AsciiPageFormat& fmt, const AsciiLayout& layout, double cw,
                             double lh, double sw, double x0, double y0, bool screen)
    : fmt_(fmt), layout_(layout), cw_(cw), lh_(lh), sw_(sw), x0_(x0), y0_(y0),
      columns_(ColumnsPerSheet(fmt, layout)) {
  // Only the screen adds the unprintable margins as pixel offsets. x0 and y0 give the origin in
  // character widths and line heights.
  if (screen) {
    uL_ = layout.area.unprintLeft * cw;
    uT_ = layout.area.unprintTop * lh;
  }
}

int SheetGeometry::TextX() const { return SaturateInt(uL_ + (layout_.leftChars + x0_) * cw_); }
int SheetGeometry::TextY() const { return SaturateInt(uT_ + (layout_.topLines + y0_) * lh_); }

int SheetGeometry::ColumnLeft(int column) const {
  // Each column steps by its text width plus the gap: with 10 left characters, 41 per line, a
  // 4-character gap and 8-pixel characters, column 1 starts at 80 + 45 * 8 = 440.
  return SaturateInt(uL_ + (layout_.leftChars + x0_) * cw_ +
                     static_cast<double>(column) * (fmt_.AscCharsPerLine + layout_.gapChars) * cw_);
}

// One character wider than the text.
int SheetGeometry::ColumnWidth() const { return SaturateInt((fmt_.AscCharsPerLine + 1.0) * cw_); }
int SheetGeometry::ColumnHeight() const { return SaturateInt(fmt_.AscLinesPerPage * lh_); }

int SheetGeometry::RowY(int row) const {
  return SaturateInt(uT_ + (layout_.topLines + y0_) * lh_ + row * lh_);
}

int SheetGeometry::LineNumberX() const {
  // Nine characters left of the text, but never left of the printable area.
  return SaturateInt(uL_ + (std::max(layout_.leftChars - 9.0, 0.0) + x0_) * cw_);
}

SheetGeometry::Box SheetGeometry::Paper() const {
  const double left = x0_ * cw_;
  const double top = y0_ * lh_;
  // The whole sheet: the unprintable margins on both sides plus the exact printable width.
  const double width = uL_ + layout_.area.charsAcrossExact * cw_ + layout_.area.unprintRight * cw_;
  const double height = uT_ + layout_.area.linesDownExact * lh_ + layout_.area.unprintBottom * lh_;
  return {SaturateInt(left), SaturateInt(top), SaturateInt(left + width), SaturateInt(top + height)};
}

SheetGeometry::Box SheetGeometry::Printable() const {
  const double left = uL_ + x0_ * cw_;
  const double top = uT_ + y0_ * lh_;
  return {SaturateInt(left), SaturateInt(top), SaturateInt(left + layout_.area.charsAcrossExact * cw_),
          SaturateInt(top + layout_.area.linesDownExact * lh_)};
}

int SheetGeometry::FooterY() const {
  // The footer row stands bottomLines - 1 lines above the printable bottom; for example, it is two
  // lines up with a 3-line bottom margin.
  return SaturateInt(uT_ + y0_ * lh_ + layout_.area.linesDownExact * lh_ -
                     lh_ * (layout_.bottomLines - 1));
}

double SheetGeometry::PageNumberCentre() const {
  // OutputCentre centres on the printable width. Otherwise the centre is the middle of the text
  // span of all columns and gaps, halved in whole characters.
  if (fmt_.AscPageNoMode == settings::PageNumberPlace::OutputCentre) return uL_ + x0_ * cw_ + layout_.area.charsAcrossExact * cw_ * 0.5;
  const long long span = static_cast<long long>(columns_) * fmt_.AscCharsPerLine +
                         static_cast<long long>(layout_.gapChars) * (columns_ - 1);
  return uL_ + (x0_ + layout_.leftChars + static_cast<double>(span / 2)) * cw_;
}

int SheetGeometry::PageNumberX(int textLength) const {
  const int sw = SaturateInt(sw_);
  // The text width uses the small character width rounded to whole pixels, and two more small
  // characters shift the text left.
  return SaturateInt(PageNumberCentre() - (textLength * sw) / 2 - 2 * sw_);
}

int SheetGeometry::LineRangeX(int textLength, int pageNumberLength) const {
  // With a page number on, the range sits to its right, two small characters past its half width.
  // Without one, the range is centred using the main character width.
  if (fmt_.AscPageNoMode != settings::PageNumberPlace::Off) {
    const int sw = SaturateInt(sw_);
    return SaturateInt(PageNumberCentre() + (pageNumberLength * sw) / 2 + 2 * sw_);
  }
  return SaturateInt(PageNumberCentre() - textLength * cw_ * 0.5 - 2 * cw_);
}

int SheetGeometry::FileNameX(int textLength) const {
  // Right-aligned: the name ends four small characters before the printable right edge, less the
  // unprintable right margin.
  return SaturateInt(uL_ + x0_ * cw_ + layout_.area.charsAcrossExact * cw_ - sw_ * (textLength + 4) -
                     layout_.area.unprintRight * cw_);
}

int SheetGeometry::DateX() const { return SaturateInt(uL_ + (layout_.leftChars + x0_) * cw_); }

}  // namespace tyld::ascii
