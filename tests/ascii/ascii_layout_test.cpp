/*
 * Checks the plain-text page layout by running ComputeAsciiLayout and then ApplyLayoutLimits on
 * fixed device and font metrics. The tests cover the character and line counts the layout derives,
 * how margins are rounded, and how many footer lines are reserved. They also cover the line and
 * character counts written back into AsciiPageFormat, and the sheet and row counts used when pages
 * are set in columns. The last test measures a font through a recording canvas instead of taking
 * fixed metrics.
 */
#include "ascii/ascii_layout.h"

#include <gtest/gtest.h>

#include "platform/page_units.h"
#include "platform/recording_canvas.h"

namespace tyld::ascii {
namespace {

using platform::DeviceMetrics;
using platform::FontMetrics;
using settings::AsciiPageFormat;
using settings::UnprintMargins;

// A4 at 600 dpi, a font of 25 x 50 pixels.
constexpr DeviceMetrics kA4{4800, 6800, 600, 600};
constexpr FontMetrics kFont{25, 50, 40, 0, true};

// The layout as the screen takes it: computed, then its limits applied to the format.
AsciiLayout Layout(const DeviceMetrics& caps, const FontMetrics& font, const UnprintMargins& unprint,
                   int orientation, AsciiPageFormat& f) {
  // ApplyLayoutLimits writes AscLinesPerPage and AscCharsPerLine back into f, so the tests read
  // those from f and not from the returned layout.
  const AsciiLayout l = ComputeAsciiLayout(caps, font, unprint, settings::OrientationFromCode(orientation), f);
  ApplyLayoutLimits(l, f);
  return l;
}

TEST(AsciiLayout, DefaultFormatOnA4) {
  AsciiPageFormat f;
  const AsciiLayout l = Layout(kA4, kFont, UnprintMargins{}, 1, f);
  // cx is characters per millimetre and ly is lines per millimetre; the expected unprintable edges
  // are 5 mm converted with these.
  const double cx = 600 / 25.4 / 25, ly = 600 / 25.4 / 50;
  EXPECT_EQ(l.area.width, 4800);
  // 4800 / 25 = 192 and 6800 / 50 = 136.
  EXPECT_EQ(l.area.charsAcross, 192);
  EXPECT_EQ(l.area.linesDown, 136);
  EXPECT_DOUBLE_EQ(l.area.unprintLeft, 5 * cx);
  EXPECT_DOUBLE_EQ(l.area.unprintTop, 5 * ly);
  // 4.72 lines is 10 mm at ly; 2.36 is 5 mm, which rounds down to 2 before the two footer lines
  // are added.
  EXPECT_EQ(l.topLines, 5);         // 4.72
  EXPECT_EQ(l.bottomLines, 2 + 2);  // 2.36, plus the footer lines
  // 136 - 5 - 4 = 127 rows are left for text.
  EXPECT_EQ(f.AscLinesPerPage, 136 - 5 - 4);
  EXPECT_EQ(l.maxLinesPerPage, f.AscLinesPerPage);
  EXPECT_EQ(l.leftChars, 9);  // 9.45
  EXPECT_EQ(l.gapChars, 5);   // 4.72
  // The left margin of 9 characters comes off the 192, and two more come off the line, as in
  // CharsPerLineRule.
  EXPECT_EQ(f.AscCharsPerLine, (192 - 9) - 2);
}

// The area follows the requested orientation (1 portrait, 2 landscape) whichever way round the
// device reports its size.
TEST(AsciiLayout, OrientationSwap) {
  const struct {
    DeviceMetrics caps;
    int orientation;
    int width, height;
  } cases[] = {
      {{6800, 4800, 600, 600}, 1, 4800, 6800},  // portrait asked, landscape reported
      {{4800, 6800, 600, 600}, 1, 4800, 6800},
      {{4800, 6800, 600, 600}, 2, 6800, 4800},
      {{6800, 4800, 600, 600}, 2, 6800, 4800},
  };
  for (const auto& c : cases) {
    AsciiPageFormat f;
    const AsciiLayout l = Layout(c.caps, kFont, {}, c.orientation, f);
    EXPECT_EQ(l.area.width, c.width);
    EXPECT_EQ(l.area.height, c.height);
    EXPECT_EQ(l.area.charsAcross, c.width / 25);
  }
}

// Exactly half rounds down, anything above half rounds up, and values too large for an int clamp
// to INT32_MAX.
TEST(AsciiLayout, RoundingHalfGoesDown) {
  const struct {
    double x;
    int r;
  } cases[] = {{0.5, 0}, {0.51, 1}, {1.5, 1}, {2.0, 2}, {2.7, 3}, {1e30, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(platform::RoundHalfDown(c.x), c.r) << c.x;

  // 10 pixels per mm and a pitch of 20: half a line per millimetre.
  AsciiPageFormat f;
  f.AscMarginTop = 1;
  f.AscMarginBottom = 5;
  // All footer items are switched off, so the bottom lines come from the margin alone.
  f.AscDateMode = settings::FooterDate{0}; f.AscPageNoMode = settings::PageNumberPlace{0}; f.AscFileNameMode = settings::FooterFileName{0}; f.AscLineNoMode = settings::LineNumbers{0};
  // At 254 dpi a millimetre is 10 pixels: 1 mm of top margin is 0.5 line, which rounds to 0, and 5
  // mm of bottom margin is 2.5, which rounds to 2.
  const AsciiLayout l = Layout({2540, 2540, 254, 254}, {10, 20, 16, 0, true}, {}, 1, f);
  EXPECT_EQ(l.topLines, 0);
  EXPECT_EQ(l.bottomLines, 2);
}

// With margins of 0 the footer and the printed line numbers still stand inside the
// printable area, whichever footer item is on.
TEST(AsciiLayout, FooterAndLineNumbersStayInsideThePrintableArea) {
  const struct {
    int date, page, line, name;
  } cases[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}, {1, 1, 2, 1}};
  for (const auto& c : cases) {
    for (int left : {0, 3, 20}) {
      SCOPED_TRACE(testing::Message() << c.date << c.page << c.line << c.name << " left " << left);
      AsciiPageFormat f;
      f.AscMarginBottom = 0;
      f.AscMarginLeft = left;
      f.AscDateMode = settings::FooterDate{c.date};
      f.AscPageNoMode = settings::PageNumberPlace{c.page};
      f.AscLineNoMode = settings::LineNumbers{c.line};
      f.AscFileNameMode = settings::FooterFileName{c.name};
      const AsciiLayout l = Layout(kA4, kFont, {}, 1, f);
      const double lh = l.area.linePitch;
      // Builds the drawing geometry from the computed layout, so the checks below cover where the
      // footer and line numbers are placed, not just the counts.
      const SheetGeometry geo(f, l, l.area.charWidth, lh, 25, 0, 0, false);
      const auto area = geo.Printable();
      // The footer starts no higher than one line pitch below the top of the last text row.
      EXPECT_GE(geo.FooterY(), geo.RowY(f.AscLinesPerPage - 1) + lh);  // below the last row
      EXPECT_LE(geo.FooterY() + lh, area.bottom);
      EXPECT_GE(geo.LineNumberX(), area.left);
    }
  }
}

TEST(AsciiLayout, CharsPerLineRule) {
  // One character per mm, no margins: the width in mm is the width in characters.
  const struct {
    int widthChars, columns, gap;
    int perLine;
  } cases[] = {{2, 1, 0, 1}, {3, 1, 0, 1}, {10, 1, 0, 8}, {1, 1, 0, 1}, {0, 1, 0, 1},
               {25, 2, 5, 8}};  // (25 - 5) / 2 = 10
  for (const auto& c : cases) {
    AsciiPageFormat f;
    f.AscMarginLeft = 0;
    f.AscColumnGap = c.gap;
    f.AscColumns = c.columns;
    Layout({c.widthChars * 10, 10000, 254, 254}, {10, 20, 16, 0, true}, {}, 1, f);
    EXPECT_EQ(f.AscCharsPerLine, c.perLine) << c.widthChars << " " << c.columns;
  }
}

// The date, page number and file name take two lines below the bottom margin; the row
// range of line numbers alone takes lines only when the margin cannot hold the footer.
TEST(AsciiLayout, FooterLines) {
  const struct {
    int date, page, line, name;
    int marginMm;  // -1: the default, two lines here
    int bottom;
  } cases[] = {{0, 0, 0, 0, -1, 2}, {1, 0, 0, 0, -1, 4}, {0, 1, 0, 0, -1, 4}, {0, 0, 0, 1, -1, 4},
               {0, 0, 2, 0, -1, 2}, {0, 0, 1, 0, -1, 2}, {1, 0, 2, 0, -1, 4},
               {0, 0, 0, 0, 0, 0},  {0, 0, 2, 0, 0, 2},  {0, 0, 2, 0, 2, 2},  {1, 0, 0, 0, 0, 2},
               {1, 0, 0, 0, 2, 3}};  // 2 mm: one line
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date << c.page << c.line << c.name << " margin " << c.marginMm);
    AsciiPageFormat f;
    if (c.marginMm >= 0) f.AscMarginBottom = c.marginMm;
    f.AscDateMode = settings::FooterDate{c.date};
    f.AscPageNoMode = settings::PageNumberPlace{c.page};
    f.AscLineNoMode = settings::LineNumbers{c.line};
    f.AscFileNameMode = settings::FooterFileName{c.name};
    const AsciiLayout l = Layout(kA4, kFont, {}, 1, f);
    EXPECT_EQ(l.bottomLines, c.bottom);
    EXPECT_EQ(f.AscLinesPerPage, 136 - 5 - c.bottom);
  }
}

TEST(AsciiLayout, SheetsFromColumnPages) {
  AsciiPageFormat f;
  const AsciiLayout l = Layout(kA4, kFont, {}, 1, f);
  const struct {
    int columns, pages, current;
    int sheets, currentAfter;
  } cases[] = {{2, 3, 5, 2, 1}, {0, 3, 0, 3, 0}, {1, 0, 0, 0, -1}, {2, 4, 1, 2, 1}};
  for (const auto& c : cases) {
    f.AscColumns = c.columns;
    int current = c.current;
    EXPECT_EQ(UpdateSheetCount(c.pages, f, l, current), c.sheets);
    EXPECT_EQ(current, c.currentAfter);
  }
  // The second sheet of two columns ends at the last row.
  f.AscColumns = 2;
  f.AscLinesPerPage = 10;
  // Sheet index 1 with 2 columns of 10 rows covers rows 21 to 40, cut off at the 25 rows there
  // are.
  const SheetRowRange r = SheetRows(f, l, 1, 25);
  EXPECT_EQ(r.first, 21);
  EXPECT_EQ(r.last, 25);
}

TEST(AsciiLayout, AbsurdFormatsStayDefined) {
  const struct {
    const char* name;
    DeviceMetrics caps;
    FontMetrics font;
    int spacing, margin, columns;
  } cases[] = {
      {"line spacing -10", kA4, kFont, -10, 10, 1},
      {"margins of 1000 mm", kA4, kFont, 0, 1000, 1},
      {"negative margins", kA4, kFont, 0, -1000, 1},
      {"no columns", kA4, kFont, 0, 10, 0},
      {"absurd columns", kA4, kFont, 0, 10, 1 << 30},
      {"zero font", kA4, {0, 0, 0, 0, true}, 0, 10, 1},
      {"zero device", {0, 0, 0, 0}, kFont, 0, 10, 1},
      {"huge spacing", kA4, kFont, 1 << 30, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AsciiPageFormat f;
    f.AscLineSpacing = c.spacing;
    f.AscMarginTop = f.AscMarginBottom = f.AscMarginLeft = f.AscColumnGap = c.margin;
    f.AscColumns = c.columns;
    // Whatever the input, every count the layout produces stays at 1 or more, so callers can
    // divide by them.
    const AsciiLayout l = Layout(c.caps, c.font, {}, 1, f);
    EXPECT_GE(l.area.charWidth, 1);
    EXPECT_GE(l.area.linePitch, 1);
    EXPECT_GE(f.AscLinesPerPage, 1);
    EXPECT_GE(f.AscCharsPerLine, 1);
    EXPECT_GE(ColumnsPerSheet(f, l), 1);
    int current = 0;
    EXPECT_GE(UpdateSheetCount(1, f, l, current), 1);
  }
}

TEST(AsciiLayout, MeasuresThePrinterFont) {
  platform::RecordingCanvas printer(kA4);
  settings::FontState font;
  AsciiPageFormat f;
  // This overload takes the canvas, the font description and the size in tenths of a point, and
  // measures the font itself.
  const AsciiLayout l =
      ComputeAsciiLayout(printer, font.logFont, font.PointTenths(), {}, settings::Orientation::Portrait, f);
  // 8 points at 600 dpi: 67 pixels high, 33 wide on the recording canvas.
  ASSERT_FALSE(printer.Calls().empty());
  // 8 points is 8 / 72 of an inch, 66.7 pixels at 600 dpi, so 67; the font is asked for with a
  // negative height.
  EXPECT_EQ(printer.Calls().back().font.height, -67);
  EXPECT_EQ(printer.Calls().back().font.charSet, platform::kShiftJisCharSet);
  EXPECT_EQ(l.area.charWidth, 33);
  EXPECT_EQ(l.area.linePitch, 67);
  // 4800 / 33 gives 145 characters across.
  EXPECT_EQ(l.area.charsAcross, 4800 / 33);
}

}  // namespace
}  // namespace tyld::ascii
