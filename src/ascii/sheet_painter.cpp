/*
 * Draws one sheet, in steps, on a screen or printer canvas: fonts and metrics of the target, then
 * on screen the paper, the printable area and the column frames, then any message for an empty
 * document, then the footer, then the rows of each column. The footer and message helpers are
 * public so the text renderer produces the same items. A row's blocks go through DrawBlock, which
 * splits them into runs of one highlight class, and on screen FrameHit outlines the part of the
 * current hit in each block first. The footer's line range is also returned for the window title.
 */
#include "ascii/sheet_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "ascii/ascii_layout.h"
#include "platform/codepage.h"
#include "platform/highlight_colour.h"
#include "platform/page_units.h"
#include "platform/process.h"

namespace tyld::ascii {
namespace {

namespace cp = platform::codepage;
using platform::Canvas;
using platform::Colour;
using platform::FontDescription;

constexpr Colour kBlack = 0x00000000;
constexpr Colour kRed = 0x000000FF;
constexpr Colour kTenthLine = 0x00FF6400;

// The ASCII font at whole points for the target's vertical resolution.
FontDescription FontAtPoints(const FontDescription& base, int points, int dpiY) {
  // The whole points are passed on times ten, so 9 points go out as 90.
  return platform::FontForDevice(base, points * 10, dpiY);
}

// Takes one long long; a result longer than the 64-byte buffer is cut short by snprintf.
std::string Format(const char* fmt, long long a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

// Draws a block: in its colour, or in runs of equal highlight class.
int DrawBlock(Canvas& canvas, int x, int y, std::string_view text,
              std::span<const std::uint8_t> marks, Colour color, bool useColours) {
  // Without colours every block is black and the marks are not looked at.
  if (!useColours) {
    canvas.SetTextColor(kBlack);
    canvas.PutText(x, y, text);
    return canvas.TextExtent(text);
  }
  // Only the low four bits of a mark count as a highlight here.
  const bool marked = std::any_of(marks.begin(), marks.end(),
                                  [](std::uint8_t m) { return (m & 0x0F) != 0; });
  // When nothing is marked, or the marks do not cover the text byte for byte, the block is drawn
  // whole in its own colour.
  if (!marked || marks.size() != text.size()) {
    canvas.SetTextColor(color);
    canvas.PutText(x, y, text);
    return canvas.TextExtent(text);
  }
  // Equal classes are grouped into one PutText. For example, classes 0,0,2,2,0 give three runs:
  // two bytes in the block colour, two in highlight colour 2, one in the block colour. The
  // returned width is the sum of the runs' extents.
  int advance = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const int cls = platform::HighlightClass(marks[start]);
    std::size_t end = start + 1;
    while (end < text.size() && platform::HighlightClass(marks[end]) == cls) ++end;
    // Unmarked runs keep the block's own colour.
    canvas.SetTextColor(cls == 0 ? color : platform::HighlightColour[static_cast<std::size_t>(cls)]);
    const std::string_view run = text.substr(start, end - start);
    canvas.PutText(x + advance, y, run);
    advance += canvas.TextExtent(run);
    start = end;
  }
  return advance;
}

// The part of the hit inside a block, framed (a hit across blocks or rows gets a frame in each).
void FrameHit(Canvas& canvas, int x, int y, int height, std::int64_t offset, std::string_view text,
              const SheetRequest& request) {
  // The hit [hitFirst, hitEnd) is clipped to the block's bytes. For a block at offset 100 with 10
  // bytes and a hit 105..120, first is 105 and end is 110, so the frame runs from the extent of 5
  // bytes to the extent of all 10. With the default hit 0..0 nothing is framed for any block at
  // offset 0 or later.
  const std::int64_t first = std::max(request.hitFirst, offset);
  const std::int64_t end = std::min(request.hitEnd, offset + static_cast<std::int64_t>(text.size()));
  if (first >= end) return;
  const int left = x + canvas.TextExtent(text.substr(0, static_cast<std::size_t>(first - offset)));
  const int right = x + canvas.TextExtent(text.substr(0, static_cast<std::size_t>(end - offset)));
  // The frame goes one unit left of the text, two right and one below. Its hollow brush leaves the
  // text drawn over it visible.
  canvas.Rectangle(left - 1, y, right + 2, y + height + 1, {platform::PenStyle::Solid, kBlack},
                   {platform::BrushStyle::Hollow, 0});
}

}  // namespace

LocalDateTime CurrentLocalTime() {
  std::tm tm{};
  // When the local time cannot be had, every field stays zero.
  if (!platform::LocalTimeNow(tm)) return {};
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

// The row is 0-based and shown 1-based, padded to six digits: row 0 gives "000001". Longer numbers
// are printed in full.
std::string LineNumberText(std::int64_t row) { return Format("%06lld", row + 1); }

bool DrawsLineNumbers(const settings::AsciiPageFormat& fmt, DrawTarget target) {
  // The screen shows numbers in any mode but Off; paper only in ScreenAndPrint.
  return target == DrawTarget::Screen ? fmt.AscLineNoMode != settings::LineNumbers::Off
                                      : fmt.AscLineNoMode == settings::LineNumbers::ScreenAndPrint;
}

FooterTexts MakeFooterTexts(const settings::AsciiPageFormat& fmt, const AsciiLayout& layout,
                            const TextModel& model, const SheetDocument& doc, int sheet, std::int64_t pageNumber) {
  FooterTexts t;
  if (fmt.AscDateMode != settings::FooterDate::Off) {
    // A clock set in the document replaces the real time.
    const LocalDateTime now = doc.clock ? doc.clock() : CurrentLocalTime();
    char buf[64];
    // Width 2 is only a minimum, so a four-digit year prints in full.
    std::snprintf(buf, sizeof buf, "[%02d/%02d/%02d,%02d:%02d]", now.year, now.month, now.day,
                  now.hour, now.minute);
    t.date = buf;
  }
  // A page number of 0 means no page text, whatever the mode.
  if (fmt.AscPageNoMode != settings::PageNumberPlace::Off && pageNumber != 0) t.pageNumber = Format("- %lld -", pageNumber);
  if (fmt.AscLineNoMode != settings::LineNumbers::Off) {
    // A negative sheet counts as sheet 0.
    const SheetRowRange r = SheetRows(fmt, layout, std::max(0, sheet), model.TotalRows());
    char buf[96];
    // Rows of the document's start only: the total is not known yet.
    if (model.Partial())
      std::snprintf(buf, sizeof buf, "[L=%lld-%lld/?]", static_cast<long long>(r.first),
                    static_cast<long long>(r.last));
    else
      std::snprintf(buf, sizeof buf, "[L=%lld-%lld/%lld]", static_cast<long long>(r.first),
                    static_cast<long long>(r.last), static_cast<long long>(model.TotalRows()));
    t.lineRange = buf;
  }
  if (fmt.AscFileNameMode != settings::FooterFileName::Off) {
    // Appended piece by piece: GCC 12 at -O3 misreads "[" + temporary as an overlapping
    // copy (-Wrestrict).
    const std::string name = cp::FromUtf8(doc.footerName);
    t.fileName.reserve(name.size() + 2);
    t.fileName.append(1, '[').append(name).append(1, ']');
  }
  return t;
}

std::vector<MessageLine> EmptySheetMessage(const TextModel& model, const SheetDocument& doc) {
  // Any rows at all means no message. The cases below are tried in order: no document name, then
  // zero length, then a refusal.
  if (model.TotalRows() != 0) return {};
  if (doc.docName.empty()) {
    // The gaps in the offsets (1, 4 and 9) leave blank message lines.
    return {{0, "ファイルが定義されていません。"},
            {2, "「ファイルを開く」メニューでファイルを読み出すか"},
            {3, "ドラッグ&ドロップでファイルをこのウインドウ内に落とし込んでください。"},
            {5, "テキストの場合、他のソフトの「コピー」操作でクリップボードに取り込んでから"},
            {6, "本ソフトの「貼り付け」メニュー,「貼」ボタンで本ソフトに取り込むことができます。"},
            {7, "このときは、最後に改行用のCR+LFを追加します。連続して貼り付けることもできます。"},
            {8, "連続貼り付けのときは、データ間で２行空送りします。"},
            {10, "本ソフトは、アスキー、バイナリ形式不問のファイル印刷プログラムです。"}};
  }
  if (doc.docLength == 0)
    return {{0, kMissingOrEmptyFileMessage}};
  // A build that failed for memory has already said so; only a refusal is explained here.
  if (!model.Rejected()) return {};
  char buf[160];
  // The refused byte's position is given twice, in decimal and as four or more hex digits.
  std::snprintf(buf, sizeof buf, "%d(0x%04x) ﾊﾞｲﾄ目がアスキー状態ではなくアスキー表示できません。",
                model.NonAsciiPos(), static_cast<unsigned>(model.NonAsciiPos()));
  return {{0, buf}};
}

SheetDrawResult DrawSheet(Canvas& canvas, const TextModel& model,
                          const settings::AsciiPageFormat& fmt, const AsciiLayout& layout,
                          const SheetDocument& doc, const SheetRequest& request) {
  const bool screen = request.target == DrawTarget::Screen;
  const int dpiY = canvas.Device().dpiY;

  // 1. Fonts and metrics of the target.
  const pages::PageTarget target =
      pages::OpenPageTarget(canvas, screen, {request.screenFont, request.screenCharWidth, request.screenLinePitch},
                            request.x0, request.y0, doc.asciiFont, doc.pointTenths, fmt.AscLineSpacing);
  const FontDescription& textFont = target.font;
  const int cw = target.charWidth;
  const double lh = target.linePitch;
  const double x0 = target.x0;
  const double y0 = target.y0;
  const FontDescription footerFont = pages::FooterFont(doc.asciiFont, doc.scale, screen, dpiY);
  int sw = cw;
  // When the footer font cannot be selected, the footer cell width falls back to the text's
  // character width. A zero cell width is raised to 1.
  if (canvas.SelectFont(footerFont)) sw = std::max(1, canvas.Metrics().cellWidth);

  const SheetGeometry geo(fmt, layout, cw, lh, sw, x0, y0, screen);
  const int columns = geo.Columns();

  // 2. Paper, printable area and column frames, screen only.
  if (screen) {
    const auto paper = geo.Paper();
    canvas.Rectangle(paper.left, paper.top, paper.right, paper.bottom, {},
                     {platform::BrushStyle::LightGrey, 0});
    const auto area = geo.Printable();
    canvas.Rectangle(area.left, area.top, area.right, area.bottom,
                     {platform::PenStyle::Dotted, kBlack}, {platform::BrushStyle::LightGrey, 0});
    for (int c = 0; c < columns; ++c) {
      const int left = geo.ColumnLeft(c);
      const int top = geo.TextY();
      canvas.Rectangle(left, top, left + geo.ColumnWidth(), top + geo.ColumnHeight(),
                       {platform::PenStyle::Solid, kBlack}, {platform::BrushStyle::White, 0});
    }
  }

  // 3. Nothing to show: say why.
  const std::vector<MessageLine> message = EmptySheetMessage(model, doc);
  if (!message.empty()) {
    // The message is drawn only if its 9-point font can be selected. Its lines are spaced by
    // height plus leading, and it starts ten characters and six lines inside the sheet origin.
    if (canvas.SelectFont(FontAtPoints(doc.asciiFont, 9, dpiY))) {
      const platform::FontMetrics m = canvas.Metrics();
      const int d = m.height + m.leading;
      const int x = static_cast<int>((x0 + 10) * cw);
      const int y = static_cast<int>((y0 + 6) * lh);
      canvas.SetTextColor(kRed);
      for (const MessageLine& line : message)
        canvas.PutText(x, y + line.lineOffset * d, cp::FromUtf8(line.text));
    }
  }

  // 4. Footer, in black whatever the previous sheet or message left as text colour.
  SheetDrawResult result;
  // The footer comes before the empty-document return below, so it is drawn even when there are no
  // rows.
  if (HasFooter(fmt)) {
    const FooterTexts t = MakeFooterTexts(fmt, layout, model, doc, request.sheet, request.pageNumber);
    canvas.SelectFont(footerFont);
    canvas.SetTextColor(kBlack);
    const int y = geo.FooterY();
    const auto len = [](const std::string& s) { return static_cast<int>(s.size()); };
    if (!t.date.empty()) canvas.PutText(geo.DateX(), y, t.date);
    if (!t.pageNumber.empty()) canvas.PutText(geo.PageNumberX(len(t.pageNumber)), y, t.pageNumber);
    if (!t.lineRange.empty()) {
      // The line range is placed against the length of "- N -" even when the page number is off or
      // 0 ("- 0 -", five characters).
      const int pageLen = len(Format("- %lld -", request.pageNumber));
      canvas.PutText(geo.LineRangeX(len(t.lineRange), pageLen), y, t.lineRange);
      const SheetRowRange r = SheetRows(fmt, layout, std::max(0, request.sheet), model.TotalRows());
      // The result is filled only when the line range is shown.
      result = {true, r.first, r.last};
    }
    if (!t.fileName.empty()) canvas.PutText(geo.FileNameX(len(t.fileName)), y, t.fileName);
  }

  // 5. The rows of each column page of the sheet.
  if (doc.docLength == 0 || model.TotalRows() == 0) return result;
  canvas.SelectFont(textFont);
  const bool lineNumbers = DrawsLineNumbers(fmt, request.target);
  const bool useColours = screen || request.colorPrint;
  const auto blocks = model.TextBlocks();
  const auto rows = model.TextRows();
  for (int c = 0; c < columns; ++c) {
    const auto range =
        model.ColumnPageRows(static_cast<std::int64_t>(request.sheet) * columns + c);
    const int left = geo.ColumnLeft(c);
    for (std::int32_t r = range.first; r < range.end; ++r) {
      // i is the row's place within its column, and it sets the y position and the tenth-line
      // colour.
      const int i = r - range.first;
      const int y = geo.RowY(i);
      if (c == 0 && lineNumbers) {
        // Rows 10, 20 and so on of a column (i = 9, 19, ...) get the tenth-line colour.
        canvas.SetTextColor(i % 10 == 9 ? kTenthLine : kBlack);
        // A proportional font's digits may be wider than its average, and the margin may be
        // narrower than the number: never into the text. On screen the number may stand over
        // the unprinted margin; on paper it cannot leave the printable area.
        const std::string number = LineNumberText(model.RowBase() + r);
        const int numberX = std::min(geo.LineNumberX(), left - canvas.TextExtent(number) - cw);
        canvas.PutText(screen ? numberX : std::max(numberX, geo.Printable().left), y, number);
      }
      const TextRow& row = rows[static_cast<std::size_t>(r)];
      int x = left;
      for (std::int32_t b = 0; b < row.BlockCount; ++b) {
        const TextBlock& block = blocks[static_cast<std::size_t>(row.FirstBlock + b)];
        const std::string_view text = model.BlockText(block);
        // The frame is drawn before the text so the glyphs sit on top. The block offset is moved
        // into visible-text offsets, in which the hit is given.
        if (screen) FrameHit(canvas, x, y, static_cast<int>(lh), model.VisibleBase() + block.Offset, text, request);
        // Each block starts where the previous one's drawn width ended.
        x += DrawBlock(canvas, x, y, text, model.BlockMarks(block), block.Color, useColours);
      }
    }
  }
  return result;
}

}  // namespace tyld::ascii
