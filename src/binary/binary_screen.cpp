/*
 * BinaryScreen turns the workspace's document and live binary settings into printable hex-dump
 * pages. Build measures the binary font on the printer, computes and limits the layout, then
 * updates the page count held in `view`. For each page drawn or turned into text, Source refills
 * member buffers with that page's bytes and search marks and puts them in a DumpSource. BasePaint
 * takes its footer name from the latest Source call, so DrawPage and PageText both call Source
 * first. SpotOfByte maps a byte offset to its line and hex pair so the view can scroll to it.
 */
#include "binary/binary_screen.h"

#include <QPrinter>

#include "binary/page_text.h"
#include "binary/text_cells.h"
#include "binary/dump_lines.h"
#include "binary/dump_texts.h"
#include "binary/page_geometry.h"
#include "document/document_buffer.h"
#include "document/startup_state.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/page_units.h"
#include "platform/printer.h"
#include "search/highlights.h"
#include "search/search_state.h"
#include "settings/page_format.h"

namespace tyld::binary {

// The font is sized for the printer's vertical dpi and measured on the printer itself, so the
// layout fits what is printed; the page count then comes from the document's current length.
void BinaryScreen::Build(QPrinter& printer) {
  settings::LiveSettings& live = workspace_.live;
  LayoutInput in;
  in.caps = platform::DeviceMetricsOf(printer);
  const platform::FontDescription font =
      platform::FontForDevice(live.binaryFont.logFont, live.binaryFont.PointTenths(), in.caps.dpiY);
  in.font = platform::MeasureFont(platform::ToQFont(font), &printer);
  in.orientation = live.BinOrientation;
  in.unprint = live.unprint;
  layout = ComputeBinaryLayout(in, live.binary);
  ApplyLayoutLimits(layout, live.binary);
  UpdateBinaryPageCount(workspace_.document.Length(), live.binary, view);
}

std::vector<pages::ScreenMessage> BinaryScreen::Rebuild(QPrinter& printer, pages::PageIndex& currentPage) {
  // A current page past the new end goes back to the first one.
  view.BinCurrentPage = currentPage;
  Build(printer);
  currentPage = view.BinCurrentPage;
  return {};
}

DumpSource BinaryScreen::Source(std::int64_t page) {
  const document::DocumentBuffer& doc = workspace_.document;
  const document::StartupState& start = workspace_.startup;
  // Both names are converted again on every call, so a rename or a new document shows in the next
  // page drawn.
  docNameSjis_ = platform::codepage::FromUtf8(doc.Name());
  footerNameSjis_ = platform::codepage::FromUtf8(document::PrintedName(start, doc));
  DumpSource s;
  s.docName = docNameSjis_;
  s.length = doc.Length();
  const settings::LiveSettings& live = workspace_.live;
  s.text = ColumnEncoding(live.BinColumnFollowsText, live.AscTextEncoding,
                          doc.ShownNulWritten() ? -1 : doc.ShownNulAt());
  // The same page is passed as first and last, so the range covers this one page; the buffers
  // below are sized to it.
  const ByteRange range = PagesBytes(s.length, live.binary, page, page, s.text.has_value());
  s.base = range.begin;
  // The buffer is kept between calls and only resized, so drawing page after page reuses its
  // storage.
  pageBytes_.resize(static_cast<std::size_t>(range.end - range.begin));
  const std::int64_t got = doc.Read(range.begin, pageBytes_);
  // A file cut short or gone since it was opened: the page says so instead of showing
  // bytes it does not have.
  s.unreadable = got < static_cast<std::int64_t>(pageBytes_.size());
  // There is one mark per byte, filled for the positions starting at s.base.
  pageMarks_.resize(pageBytes_.size());
  search::MarkRange(workspace_.searches.marks, pageBytes_, s.base, pageMarks_);
  s.data = pageBytes_;
  s.marks = pageMarks_;
  return s;
}

PagePaint BinaryScreen::BasePaint() const {
  const settings::LiveSettings& live = workspace_.live;
  PagePaint p;
  p.footerName = footerNameSjis_;
  p.time = LocalFooterTime();
  p.binFont = live.binaryFont.logFont;
  p.pointTenths = live.binaryFont.PointTenths();
  p.scale = live.binaryFont.scale;
  return p;
}

DumpPaging BinaryScreen::Paging() const { return DumpPaging(workspace_.document.Length(), workspace_.live.binary); }

pages::PageSpot BinaryScreen::SpotOfByte(std::int64_t offset) const {
  const DumpPaging paging = Paging();
  // An empty document has no pages and gives a default spot.
  if (paging.PageCount() <= 0) return {};
  // PageOfPosition takes a 1-based position, so offset 0 is asked for as position 1.
  const std::int64_t page = paging.PageOfPosition(offset + 1);
  const std::int64_t inPage = offset - paging.FirstOffset(page);
  // Blocks fill a column slot by slot before the next column starts: with 2 blocks per column,
  // block 5 lies in column 2, slot 1.
  const std::int64_t block = inPage / kBlockBytes;
  const auto column = static_cast<std::int32_t>(block / paging.BlocksPerColumn());
  const auto slot = static_cast<std::int32_t>(block % paging.BlocksPerColumn());
  const int row = static_cast<int>(inPage % kBlockBytes / kLineBytes);
  const int byte = static_cast<int>(inPage % kLineBytes);
  // The painter's geometry in units of one line and one character, at the screen's origin.
  const PageGeometry geo(workspace_.live.binary, layout, 1, 1, 1, 0.5, true,
                         AddressExtra(AddressDigits(workspace_.document.Length())));
  const double line = geo.LineY(slot, row);
  const double x = geo.ByteX(column, byte);
  // The spot is one line tall and two characters wide, the width of the byte's hex pair.
  return {line, line + 1, x, x + 2};
}

void BinaryScreen::DrawPage(platform::Canvas& canvas, const pages::PageDraw& draw) {
  // Source must run before BasePaint, which reads the footer name Source just stored.
  const DumpSource source = Source(draw.page);
  PagePaint paint = BasePaint();
  paint.target = draw.screen ? DrawTarget::Screen : DrawTarget::Printer;
  paint.colour = draw.colour;
  paint.page = draw.page;
  paint.pageNumber = draw.number;
  paint.x0 = draw.x0;
  paint.y0 = draw.y0;
  paint.screenFont = draw.grid.font;
  paint.screenCharWidth = draw.grid.charWidth;
  paint.screenLinePitch = draw.grid.linePitch;
  paint.hitFirst = hitFirst;
  paint.hitEnd = hitEnd;
  DrawBinaryPage(canvas, workspace_.live.binary, layout, source, paint);
}

std::string BinaryScreen::PageText(pages::PageIndex page, pages::PageIndex number) {
  const DumpSource source = Source(page);
  const PagePaint paint = BasePaint();
  PageTextOptions options;
  options.footerName = paint.footerName;
  options.time = paint.time;
  // A number of 0 turns page numbers off in the text.
  options.pageNumbers = number != 0;
  options.pageNumber = number;
  return BinaryPageText(workspace_.live.binary, source, page, options);
}

settings::FontState& BinaryScreen::Font() { return workspace_.live.binaryFont; }
int BinaryScreen::LineSpacing() const { return workspace_.live.binary.BinLineSpacing; }
settings::Orientation BinaryScreen::PageOrientation() const {
  return workspace_.live.BinOrientation;
}
int BinaryScreen::ShownFontSize() const { return workspace_.live.binaryFont.PointTenths() / 10; }

// The binary font reset keeps the scale.
void BinaryScreen::ResetFont() {
  // Only the scale survives; every other font setting returns to its default.
  const double scale = Font().scale;
  Font() = settings::FontState{};
  Font().scale = scale;
}

void BinaryScreen::ResetPageFormat() { workspace_.live.binary = settings::BinaryPageFormat{}; }

QString BinaryScreen::TitleHead(pages::PageIndex currentPage) const {
  const DumpPaging paging = Paging();
  // With no pages the title shows page 0 of 0 and addresses 0 to 0, never asking the paging about
  // a page that does not exist.
  const std::int64_t firstOffset = paging.PageCount() > 0 ? paging.FirstOffset(currentPage) : 0;
  const std::int64_t lastOffset = paging.PageCount() > 0 ? paging.LastOffset(currentPage) : 0;
  return QStringLiteral("頁=%1/%2 A=[%3-%4 H] ")
      .arg(paging.PageCount() > 0 ? currentPage + 1 : 0)
      .arg(paging.PageCount())
      .arg(QString::number(firstOffset, 16).toUpper(), QString::number(lastOffset, 16).toUpper());
}

QString BinaryScreen::JobName() const { return QStringLiteral("バイナリ印刷"); }

}  // namespace tyld::binary
