/*
 * Implements the paged-screen interface for the ASCII view. Build measures the printer font,
 * computes the sheet grid and writes its maxima back into the live format, fills TextModelOptions,
 * and then cuts the document into rows_. ScanElsewhere can take that cut over, in which case
 * InstallRows installs the rows later. Sheets are laid out lazily by SheetModel from rows_ and
 * kept in a small cache; anything that replaces rows or marks clears it. A search given to
 * SearchAhead is read alongside the cut so FindStrings can skip stretches. Edits update rows in
 * place through UpdateAfterEdit, and then UpdateMarksAfterEdit may reuse the recorded edit once.
 */
#include "ascii/ascii_screen.h"

#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>
#include <cstdio>

#include "ascii/document_text.h"
#include "ascii/row_scan.h"
#include "ascii/search_stretches.h"
#include "ascii/sheet_text.h"
#include "document/document_buffer.h"
#include "document/startup_state.h"
#include "mail/mail_decoder.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/printer.h"
#include "search/string_matcher.h"
#include "settings/page_format.h"

namespace tyld::ascii {

std::vector<BuildFailure> AsciiScreen::Build(QPrinter& printer) {
  settings::LiveSettings& live = workspace_.live;
  const platform::DeviceMetrics caps = platform::DeviceMetricsOf(printer);
  const platform::FontDescription font =
      PrinterFontFor(live.asciiFont.logFont, live.asciiFont.PointTenths(), caps.dpiY);
  const platform::FontMetrics metrics = platform::MeasureFont(platform::ToQFont(font), &printer);
  // The order matters: ApplyLayoutLimits writes the grid maxima into live.ascii, and the options
  // below read AscCharsPerLine and AscLinesPerPage from there.
  layout = ComputeAsciiLayout(caps, metrics, live.unprint, live.AscOrientation,
                              live.ascii);
  ApplyLayoutLimits(layout, live.ascii);

  document::DocumentBuffer& doc = workspace_.document;
  // Kept in a member so the extension that options.DocExt refers to outlives this call;
  // optionsExt_ is the storage behind it.
  optionsExt_ = doc.Ext();
  TextModelOptions options;
  options.DocExt = optionsExt_;
  options.ColourTagMode = workspace_.startup.ColourTagMode;
  options.EmlMode = EmlMode;
  options.Encoding = Encoding;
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
    // The frame of a column is one character wider than the line. For example, 80 characters with
    // a 30-unit cell gives 81 × 30 = 2430 device units. The max keeps the width positive when the
    // font reports a zero cell width.
    options.RowWidth = (live.ascii.AscCharsPerLine + 1) * std::max(1, metrics.cellWidth);
  }
  options.DecodeMail = [](std::string_view raw, const std::atomic<bool>* stop) { return mail::DecodeMail(raw, stop); };
  options_ = options;
  // New rows: the marks of the old ones no longer fit them.
  SetMarks({});
  ahead_.reset();
  source_ = DisplaySource();
  rows_ = RowIndex();
  // At least 1, because SheetOfText and SpotOfText divide rows by it.
  rows_.linesPerPage = std::max<std::int32_t>(1, options.AscLinesPerPage);
  // When another thread takes the cut, the screen has no sheets until InstallRows arrives with the
  // rows.
  if (ScanElsewhere && ScanElsewhere(options_)) {
    SheetCount = 0;
    return {};
  }
  // Decides before any cutting whether the search-ahead strings can occur in the text at all.
  aheadNowhere_ = aheadStrings_ && DocumentShowsNowhere(doc, options_, *aheadStrings_);
  if (aheadNowhere_) {
    // Nothing for the search to find: no rows for it to cut.
    rows_.complete = true;
    rows_.wasText = true;
    PublishEncoding();
    SheetCount = 0;
    return {};
  }
  if (aheadStrings_) {
    ahead_ = std::make_unique<StretchesAhead>(source_, *aheadStrings_, options_.ColourTagMode == 1);
    // Each part of the scan hands its bytes, per thread and with their offset, to ahead_. The
    // search's stretches are thus gathered in the same pass that cuts the rows.
    rows_ = IndexDocument(doc, options_, source_, {}, kScanPartBytes, kScanSplitBytes,
                          [this](int thread, std::int64_t at, std::span<const std::uint8_t> bytes) {
                            ahead_->Look(thread, at, bytes);
                          });
  } else {
    rows_ = IndexDocument(doc, options_, source_);
  }
  PublishEncoding();
  // Also pulls CurrentSheet back onto the last sheet when the new count is smaller.
  SheetCount = UpdateSheetCount(rows_.ColumnPageCount(), live.ascii, layout, CurrentSheet);
  return rows_.failures;
}

void AsciiScreen::InstallRows(RowIndex rows, DisplaySource source) {
  // The stretches read ahead belonged to a cut this screen did not make, so they are dropped with
  // it.
  ahead_.reset();
  aheadNowhere_ = false;
  rows_ = std::move(rows);
  source_ = std::move(source);
  PublishEncoding();
  DropSheets();
  SheetCount = UpdateSheetCount(rows_.ColumnPageCount(), workspace_.live.ascii, layout, CurrentSheet);
}

// The binary screen's character column may read the bytes as this screen does.
void AsciiScreen::PublishEncoding() {
  // A text that needed no conversion is read as Shift JIS.
  workspace_.live.AscTextEncoding = rows_.convertedFrom.value_or(platform::TextEncoding::ShiftJis);
}

bool AsciiScreen::UpdateAfterEdit(std::int64_t first, std::int64_t end) {
  edit_.reset();
  ahead_.reset();  // what it read is of the rows before
  if (aheadNowhere_) return false;  // no rows to update
  // Rows measured with a proportional font are not updated in place; false makes the caller build
  // again.
  if (options_.TextWidth) return false;
  // The old rows are copied only while the marks are a whole search's. UpdateMarksAfterEdit needs
  // them to map hits across the edit.
  RowIndex before = marksSearched_ ? rows_ : RowIndex();
  if (!UpdateRowsOfEdit(workspace_.document, source_, rows_, first, end, options_)) return false;
  if (marksSearched_) edit_ = Edit{std::move(before), first, end};
  DropSheets();
  SheetCount = UpdateSheetCount(rows_.ColumnPageCount(), workspace_.live.ascii, layout, CurrentSheet);
  return true;
}

bool AsciiScreen::UpdateMarksAfterEdit(const search::StringSearchState& strings) {
  if (!edit_) return false;
  // The recorded edit is used once: a second call returns false until another in-place edit
  // records one.
  const Edit edit = std::move(*edit_);
  edit_.reset();
  std::optional<std::vector<search::MarkRun>> marks =
      SearchRowsAfterEdit(source_, edit.before, rows_, edit.first, edit.end, options_, strings, marks_);
  if (!marks) return false;
  SetMarks(std::move(*marks), true);
  return true;
}

std::optional<std::vector<search::MarkRun>> AsciiScreen::FindStrings(const search::StringSearchState& strings,
                                                                     const std::atomic<bool>* stop,
                                                                     std::atomic<std::int64_t>* reached) const {
  // Known to be absent, and asked for the same strings: no hits, without reading the text.
  if (aheadNowhere_ && search::StringMatcher(strings).Strings() == search::StringMatcher(*aheadStrings_).Strings())
    return std::vector<search::MarkRun>();
  SearchStretches known;
  // The read-ahead stretches are used only when they were gathered for these strings and the same
  // colour-tag mode, and they cover the current rows.
  const bool readAhead =
      ahead_ && ahead_->For(strings, options_.ColourTagMode == 1) && ahead_->Stretches(rows_, known);
  return SearchRows(source_, rows_, options_, strings, stop, reached, kSearchSplitBytes, readAhead ? &known : nullptr);
}

void AsciiScreen::SetMarks(std::vector<search::MarkRun> marks, bool searched) {
  marks_ = std::move(marks);
  // Clearing edit_ stops a later UpdateMarksAfterEdit from moving marks that this call replaced.
  // Sheets are dropped because laid-out models carry the marks.
  marksSearched_ = searched;
  edit_.reset();
  DropSheets();
}

void AsciiScreen::FillMarks(TextModel& model) const {
  if (!marks_.empty()) search::FillMarks(marks_, model.VisibleBase(), model.LcMark());
}

TextModel AsciiScreen::RowsModel(std::int64_t first, std::int64_t count) const {
  TextModel m = LayoutRows(source_, rows_, first, count < 0 ? rows_.totalRows : count, options_);
  FillMarks(m);
  return m;
}

const TextModel& AsciiScreen::SheetModel(int sheet) const {
  for (auto& [s, m] : sheets_)
    if (s == sheet) return m;
  // Rows per sheet are lines per column times columns. For example, 60 × 2 = 120, so sheet 3
  // starts at row 360.
  const std::int64_t perSheet = static_cast<std::int64_t>(rows_.linesPerPage) * ColumnsPerSheet(workspace_.live.ascii, layout);
  // The current sheet and the two below it are drawn together, and printing goes on.
  if (sheets_.size() >= 6) sheets_.erase(sheets_.begin());
  // A negative sheet is laid out from row 0.
  sheets_.emplace_back(sheet, RowsModel(static_cast<std::int64_t>(std::max(sheet, 0)) * perSheet, perSheet));
  return sheets_.back().second;
}

// Sheets come from a text model of under 2 GiB of text: an int counts them, and a page
// index handed in is one of them.
std::vector<pages::ScreenMessage> AsciiScreen::Rebuild(QPrinter& printer, pages::PageIndex& currentPage) {
  // Page indices beyond the int range are clamped before Build uses them.
  CurrentSheet = static_cast<int>(std::clamp<pages::PageIndex>(currentPage, 0, INT32_MAX));
  std::vector<pages::ScreenMessage> messages;
  for (const BuildFailure& f : Build(printer)) messages.push_back({f.text, f.caption});
  // A current sheet past the new end goes back to the last one.
  currentPage = std::max(CurrentSheet, 0);
  return messages;
}

void AsciiScreen::NewDocument() {
  CurrentSheet = 0;
  ahead_.reset();
  aheadNowhere_ = false;
  rows_ = RowIndex();
  PublishEncoding();
  source_ = DisplaySource();
  SetMarks({});
  // An encoding asked for belongs to that document; the next one is detected.
  Encoding.reset();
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
  // hitFirst and hitEnd travel with the request so the painter can frame the last search hit.
  DrawSheet(canvas, SheetModel(req.sheet), workspace_.live.ascii, layout, SheetSource(), req);
}

int AsciiScreen::SheetOfText(std::int64_t offset) const {
  const int columns = ColumnsPerSheet(workspace_.live.ascii, layout);
  const std::int64_t row = RowOfVisible(source_, rows_, offset, options_);
  // For example, row 250 with 60 lines per column and 2 columns is column page 4, so sheet 2. The
  // result is clamped into [0, SheetCount - 1], and is 0 when there are no sheets.
  const std::int64_t sheet = row / rows_.linesPerPage / columns;
  return static_cast<int>(std::clamp<std::int64_t>(sheet, 0, std::max(SheetCount - 1, 0)));
}

pages::PageSpot AsciiScreen::SpotOfText(std::int64_t first, std::int64_t end) const {
  if (rows_.totalRows == 0) return {};
  const std::int64_t row = RowOfVisible(source_, rows_, first, options_);
  const int columns = ColumnsPerSheet(workspace_.live.ascii, layout);
  const std::int64_t columnPage = row / rows_.linesPerPage;
  const int column = static_cast<int>(columnPage % columns);
  const int rowInColumn = static_cast<int>(row - columnPage * rows_.linesPerPage);
  const TextModel& sheet = SheetModel(static_cast<int>(columnPage / columns));
  const std::int64_t local = row - sheet.RowBase();
  const auto rows = sheet.TextRows();
  const auto blocks = sheet.TextBlocks();
  // The painter's geometry in units of one line and one character, at the screen's origin.
  const SheetGeometry geo(workspace_.live.ascii, layout, 1, 1, 1, 1, 0.5, true);
  std::int64_t rowStart = first;
  // A row outside the model keeps rowStart at first, so x lands at the column's left edge.
  if (local >= 0 && local < static_cast<std::int64_t>(rows.size())) {
    const auto firstBlock = static_cast<std::size_t>(rows[static_cast<std::size_t>(local)].FirstBlock);
    if (firstBlock < blocks.size()) rowStart = sheet.VisibleBase() + blocks[firstBlock].Offset;
  }
  const double x = geo.ColumnLeft(column) + static_cast<double>(std::max<std::int64_t>(first - rowStart, 0));
  const double line = geo.RowY(rowInColumn);
  // A span of at least one character, so an empty range still has width.
  return {line, line + 1, x, x + static_cast<double>(std::max<std::int64_t>(end - first, 1))};
}

std::int64_t AsciiScreen::FirstTextOfSheet(int sheet) const {
  const std::int64_t perSheet = static_cast<std::int64_t>(rows_.linesPerPage) * ColumnsPerSheet(workspace_.live.ascii, layout);
  // A sheet past the last row, or a negative one, maps to the end of the visible text.
  if (sheet < 0 || static_cast<std::int64_t>(sheet) * perSheet >= rows_.totalRows) return rows_.visibleBytes;
  return SheetModel(sheet).VisibleBase();
}

std::string AsciiScreen::PageText(pages::PageIndex page, pages::PageIndex number) {
  return SheetText(SheetModel(static_cast<int>(page)), workspace_.live.ascii, layout, SheetSource(),
                   static_cast<int>(page), number);
}

std::string AsciiScreen::Refusal() const {
  if (!rows_.rejected) return {};
  const long long pos = rows_.nonAsciiPos;
  char buf[64];
  // Prints the offset in decimal and again in hexadecimal.
  std::snprintf(buf, sizeof buf, "%lld(0x%04llx)", pos, static_cast<unsigned long long>(pos));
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
      SheetCount > 0 ? SheetRows(workspace_.live.ascii, layout, sheet, rows_.totalRows) : SheetRowRange{};
  // Rows of the document's start only: the totals come with the whole build.
  const QString unknown = QStringLiteral("?");
  // While rows are still being cut, the sheet and row totals are shown as "?".
  const bool partial = !rows_.complete;
  return QStringLiteral("頁=%1/%2 行=[%3-%4/%5] ")
      .arg(sheet + 1)
      .arg(partial ? unknown : QString::number(SheetCount))
      .arg(rows.first)
      .arg(rows.last)
      .arg(partial ? unknown : QString::number(rows_.totalRows));
}

QString AsciiScreen::TitleTail() const {
  // Empty when the text was shown without conversion.
  if (!rows_.convertedFrom) return {};
  const std::string_view label = platform::EncodingLabel(*rows_.convertedFrom);
  return QStringLiteral("◆%1変換適用").arg(QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
}

QString AsciiScreen::JobName() const { return QStringLiteral("アスキー印刷"); }

}  // namespace tyld::ascii
