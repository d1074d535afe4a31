#include "ascii/ascii_screen.h"

#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>
#include <cstdio>

#include "ascii/document_text.h"
#include "ascii/sheet_text.h"
#include "document/document_buffer.h"
#include "document/startup_state.h"
#include "mail/mail_decoder.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/printer.h"
#include "settings/page_format.h"

namespace tyld::ascii {

bool BuildFromDocument(TextModel& model, const document::DocumentBuffer& doc, const TextModelOptions& options) {
  return BuildModelOfDocument(model, doc, options);
}

std::vector<BuildFailure> AsciiScreen::Build(QPrinter& printer) {
  settings::LiveSettings& live = workspace_.live;
  const platform::DeviceMetrics caps = platform::DeviceMetricsOf(printer);
  const platform::FontDescription font =
      PrinterFontFor(live.asciiFont.logFont, live.asciiFont.PointTenths(), caps.dpiY);
  const platform::FontMetrics metrics = platform::MeasureFont(platform::ToQFont(font), &printer);
  layout = ComputeAsciiLayout(caps, metrics, live.unprint, live.AscOrientation,
                              live.ascii);
  ApplyLayoutLimits(layout, live.ascii);

  document::DocumentBuffer& doc = workspace_.document;
  TextModelOptions options;
  options.DocExt = doc.Ext();
  options.ColourTagMode = workspace_.startup.ColourTagMode;
  options.EmlMode = EmlMode;
  options.ForceUtf8 = ForceUtf8;
  options.AscCharsPerLine = live.ascii.AscCharsPerLine;
  options.AscLinesPerPage = live.ascii.AscLinesPerPage;
  options.AscTabWidth = live.ascii.AscTabWidth;
  options.LineBreakRules = live.AscLineBreakRules;
  if (!metrics.fixedPitch) {
    // Average widths would let a row of wide letters run off the paper: measure instead, on
    // the printer the rows are laid out for, up to the width of a column's frame.
    const QFontMetrics fm(platform::ToQFont(font), &printer);
    options.TextWidth = [fm](std::string_view sjis) {
      return fm.horizontalAdvance(QString::fromStdU16String(platform::codepage::ToUtf16(sjis)));
    };
    options.RowWidth = (live.ascii.AscCharsPerLine + 1) * std::max(1, metrics.cellWidth);
  }
  options.DecodeMail = [](std::string_view raw, const std::atomic<bool>* stop) { return mail::DecodeMail(raw, stop); };
  Deferred = Step == ModelStep::Defer && !options.TextWidth;
  // A proportional font builds here even while a build runs elsewhere: that one is stale.
  if (Step == ModelStep::Defer && !Deferred) ++DeferCount;
  if (Deferred) {
    DeferredExt = doc.Ext();
    DeferredOptions = options;
    DeferredOptions.DocExt = DeferredExt;
    ++DeferCount;
    model = TextModel();
    SheetCount = 0;
    return {};
  }
  if (Step != ModelStep::Keep) BuildFromDocument(model, doc, options);
  SheetCount = UpdateSheetCount(model.ColumnPageCount(), live.ascii, layout, CurrentSheet);
  return model.Failures();
}

// Sheets come from a text model of under 2 GiB of text: an int counts them, and a page
// index handed in is one of them.
std::vector<pages::ScreenMessage> AsciiScreen::Rebuild(QPrinter& printer, pages::PageIndex& currentPage) {
  CurrentSheet = static_cast<int>(std::clamp<pages::PageIndex>(currentPage, 0, INT32_MAX));
  std::vector<pages::ScreenMessage> messages;
  for (const BuildFailure& f : Build(printer)) messages.push_back({f.text, f.caption});
  // A current sheet past the new end goes back to the last one.
  currentPage = std::max(CurrentSheet, 0);
  return messages;
}

void AsciiScreen::NewDocument() {
  CurrentSheet = 0;
  model.ReleaseTables();
  // A Shift-JIS reading asked for belongs to that document; the next one is detected.
  if (ForceUtf8 < 0) ForceUtf8 = 0;
  EmlMode = EmlModeForExtension(workspace_.document.Ext());
}

SheetDocument AsciiScreen::SheetSource() const {
  const document::DocumentBuffer& doc = workspace_.document;
  const document::StartupState& start = workspace_.startup;
  const settings::LiveSettings& live = workspace_.live;
  SheetDocument d;
  d.docName = doc.Name();
  d.docLength = doc.Length();
  d.footerName = document::PrintedName(start, doc);
  d.asciiFont = live.asciiFont.logFont;
  d.pointTenths = live.asciiFont.PointTenths();
  d.scale = live.asciiFont.scale;
  return d;
}

void AsciiScreen::DrawPage(platform::Canvas& canvas, const pages::PageDraw& draw) {
  SheetRequest req;
  req.target = draw.screen ? DrawTarget::Screen : DrawTarget::Printer;
  req.sheet = static_cast<int>(draw.page);
  req.pageNumber = draw.number;
  req.colorPrint = draw.colour;
  req.x0 = draw.x0;
  req.y0 = draw.y0;
  req.screenFont = draw.grid.font;
  req.screenCharWidth = draw.grid.charWidth;
  req.screenLinePitch = draw.grid.linePitch;
  req.hitFirst = hitFirst;
  req.hitEnd = hitEnd;
  DrawSheet(canvas, model, workspace_.live.ascii, layout, SheetSource(), req);
}

AsciiScreen::RowOfText AsciiScreen::FindRowOfText(std::int64_t offset) const {
  const auto blocks = model.TextBlocks();
  const auto rows = model.TextRows();
  const auto starts = model.PageStarts();
  const auto block = std::partition_point(blocks.begin(), blocks.end(),
                                          [offset](const TextBlock& b) { return b.Offset + b.Length <= offset; });
  const auto b = static_cast<std::int32_t>(block - blocks.begin());
  // Empty rows end where they start, so the row found is the one holding the block.
  const auto row = std::partition_point(rows.begin(), rows.end(),
                                        [b](const TextRow& r) { return r.FirstBlock + r.BlockCount <= b; });
  const auto r = static_cast<std::int32_t>(row - rows.begin());
  const auto columnPage = std::upper_bound(starts.begin(), starts.end(), r) - starts.begin() - 1;
  return {r, std::max<std::int64_t>(columnPage, 0)};
}

int AsciiScreen::SheetOfText(std::int64_t offset) const {
  const int columns = ColumnsPerSheet(workspace_.live.ascii, layout);
  return std::clamp(static_cast<int>(FindRowOfText(offset).columnPage / columns), 0, std::max(SheetCount - 1, 0));
}

pages::PageSpot AsciiScreen::SpotOfText(std::int64_t first, std::int64_t end) const {
  const RowOfText found = FindRowOfText(first);
  const auto starts = model.PageStarts();
  const auto rows = model.TextRows();
  const auto blocks = model.TextBlocks();
  if (static_cast<std::size_t>(found.columnPage) >= starts.size() || static_cast<std::size_t>(found.row) >= rows.size())
    return {};
  const int columns = ColumnsPerSheet(workspace_.live.ascii, layout);
  const int column = static_cast<int>(found.columnPage % columns);
  const int rowInColumn = found.row - starts[static_cast<std::size_t>(found.columnPage)];
  // The painter's geometry in units of one line and one character, at the screen's origin.
  const SheetGeometry geo(workspace_.live.ascii, layout, 1, 1, 1, 1, 0.5, true);
  const TextRow& row = rows[static_cast<std::size_t>(found.row)];
  const auto firstBlock = static_cast<std::size_t>(row.FirstBlock);
  const std::int64_t rowStart = firstBlock < blocks.size() ? blocks[firstBlock].Offset : first;
  const double x = geo.ColumnLeft(column) + static_cast<double>(std::max<std::int64_t>(first - rowStart, 0));
  const double line = geo.RowY(rowInColumn);
  return {line, line + 1, x, x + static_cast<double>(std::max<std::int64_t>(end - first, 1))};
}

std::int64_t AsciiScreen::FirstTextOfSheet(int sheet) const {
  const int columns = ColumnsPerSheet(workspace_.live.ascii, layout);
  const TextModel::RowRange range = model.ColumnPageRows(static_cast<std::int64_t>(sheet) * columns);
  const auto blocks = model.TextBlocks();
  const auto rows = model.TextRows();
  if (range.first >= range.end) return model.LcBufUsed();
  // An empty row's first block is the next row's: its offset is still this sheet's start.
  const auto b = static_cast<std::size_t>(rows[static_cast<std::size_t>(range.first)].FirstBlock);
  return b < blocks.size() ? blocks[b].Offset : model.LcBufUsed();
}

std::string AsciiScreen::PageText(pages::PageIndex page, pages::PageIndex number) {
  return SheetText(model, workspace_.live.ascii, layout, SheetSource(), static_cast<int>(page), number);
}

std::string AsciiScreen::Refusal() const {
  if (!model.Rejected()) return {};
  const int pos = model.NonAsciiPos();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d(0x%04x)", pos, static_cast<unsigned>(pos));
  return std::string(buf) + " ﾊﾞｲﾄ目がアスキー状態ではなくアスキー表示できません。";
}

settings::FontState& AsciiScreen::Font() { return workspace_.live.asciiFont; }
int AsciiScreen::LineSpacing() const { return workspace_.live.ascii.AscLineSpacing; }
settings::Orientation AsciiScreen::PageOrientation() const {
  return workspace_.live.AscOrientation;
}
int AsciiScreen::ShownFontSize() const { return workspace_.live.asciiFont.PointTenths(); }

// The ASCII font reset returns to scale 1 as well.
void AsciiScreen::ResetFont() { Font() = settings::FontState{}; }

// The non-printable margins are shared with the binary screen; this reset clears them too.
void AsciiScreen::ResetPageFormat() {
  settings::LiveSettings& live = workspace_.live;
  live.ascii = settings::AsciiPageFormat{};
  live.unprint = settings::UnprintMargins{};
}

QString AsciiScreen::TitleHead(pages::PageIndex currentPage) const {
  // The row range is the current sheet's, whether or not line numbers are shown.
  const int sheet = SheetCount > 0 ? static_cast<int>(currentPage) : -1;
  const SheetRowRange rows =
      SheetCount > 0 ? SheetRows(workspace_.live.ascii, layout, sheet, model.TotalRows()) : SheetRowRange{};
  // Rows of the document's start only: the totals come with the whole build.
  const QString unknown = QStringLiteral("?");
  const bool partial = model.Partial();
  return QStringLiteral("頁=%1/%2 行=[%3-%4/%5] ")
      .arg(sheet + 1)
      .arg(partial ? unknown : QString::number(SheetCount))
      .arg(rows.first)
      .arg(rows.last)
      .arg(partial ? unknown : QString::number(model.TotalRows()));
}

QString AsciiScreen::TitleTail() const {
  return model.Utf8Applied() == 1 ? QStringLiteral("◆UTF-8変換適用") : QString();
}

QString AsciiScreen::JobName() const { return QStringLiteral("アスキー印刷"); }

}  // namespace tyld::ascii
