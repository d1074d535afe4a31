// libFuzzer target: any bytes as a document, laid out and drawn by both screens under a
// page format and font metrics taken from the first bytes, so absurd formats meet odd data.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/ascii_layout.h"
#include "ascii/document_text.h"
#include "ascii/row_scan.h"
#include "ascii/search_stretches.h"
#include "ascii/sheet_painter.h"
#include "ascii/sheet_text.h"
#include "ascii/text_model.h"
#include "binary/binary_layout.h"
#include "binary/page_painter.h"
#include "binary/page_text.h"
#include "document/document_buffer.h"
#include "platform/recording_canvas.h"
#include "search/string_matcher.h"
#include "search/string_search.h"

namespace {

constexpr std::size_t kHeader = 16;

using namespace tyld;

// The rows of a text as one block (as a row.text string each).
std::vector<std::string> RowTexts(const ascii::TextModel& m) {
  std::vector<std::string> out;
  for (const ascii::TextRow& row : m.TextRows()) {
    std::string s;
    for (int b = 0; b < row.BlockCount; ++b) {
      const ascii::TextBlock& block = m.TextBlocks()[static_cast<std::size_t>(row.FirstBlock + b)];
      s += std::string(m.BlockText(block)) + "@" + std::to_string(block.Color) + "|";
    }
    out.push_back(s);
  }
  return out;
}

// The screen's way to the rows (an index read in small parts, alone or by two threads, rows
// cut again from its checkpoints) gives the rows of the whole build; a byte written then
// gives, cut again from the checkpoint before it, the index of a fresh cut.
void Indexed(const std::uint8_t* h, std::span<const std::uint8_t> doc, const ascii::TextModelOptions& options,
             const ascii::TextModel& whole) {
  // The document shows a final 0x00 as 0x1A, which the bytes built whole do not: that rule
  // is the document's own.
  if (!doc.empty() && doc.back() == 0) return;
  document::DocumentBuffer buffer;
  buffer.LoadBytes(doc, std::string("/tmp/f") + std::string(options.DocExt));
  ascii::DisplaySource source;
  ascii::RowIndex index =
      ascii::IndexDocument(buffer, options, source, {}, 1 + h[14] % 64, (h[14] & 2) != 0 ? 0 : INT64_MAX);
  if (index.wasText != (whole.LastBuildWasText() == 1) || index.totalRows != whole.TotalRows()) __builtin_trap();
  if (RowTexts(ascii::LayoutRows(source, index, 0, index.totalRows, options)) != RowTexts(whole)) __builtin_trap();
  if (doc.empty() || !index.wasText) return;
  // Two strings cut from the document (so they are often found), one of them with a line
  // end taken out (so it may be found across one): the search that reads the bytes first
  // finds what the search of the whole visible text finds, shared by two threads or not.
  search::StringSearchState strings;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::size_t from = (h[12] * 7 + i * 31) % doc.size();
    std::string text(reinterpret_cast<const char*>(doc.data()) + from, std::min<std::size_t>(doc.size() - from, 1 + (h[13] + i) % 6));
    if (i == 1) std::erase(text, '\n');
    if (text.empty()) continue;
    std::copy(text.begin(), text.end(), strings.SearchText[i].begin());
    strings.SearchLength[i] = static_cast<std::int32_t>(text.size());
    strings.SearchColour[i] = 1 + static_cast<int>(i);
  }
  search::StringMatcher matcher(strings);
  const bool streamed = ascii::StreamVisibleText(
      source, index, options, [&](std::int64_t first, std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rows) {
        return matcher.Feed(first, bytes, rows);
      });
  const std::vector<search::MarkRun> runs = matcher.Finish();
  const auto found = ascii::SearchRows(source, index, options, strings, nullptr, nullptr, (h[14] & 1) != 0 ? 0 : INT64_MAX);
  if (streamed && (!found || *found != runs)) __builtin_trap();
  // Told absent with no row cut but around the places where they could be: none found. The
  // strings with a byte changed as well (often absent as they are, not always in the text).
  if (streamed && source.AnyStart()) {
    search::StringSearchState changed = strings;
    changed.SearchText[0][static_cast<std::size_t>(h[12] + h[15]) % static_cast<std::size_t>(std::max(1, changed.SearchLength[0]))] =
        static_cast<char>(h[13] ^ h[15]);
    const std::int64_t split = (h[14] & 4) != 0 ? 0 : INT64_MAX;
    if (ascii::OccursNowhere(source, options, strings, {}, split) && !runs.empty()) __builtin_trap();
    search::StringMatcher other(changed);
    if (ascii::OccursNowhere(source, options, changed, {}, split) &&
        ascii::StreamVisibleText(source, index, options,
                                 [&](std::int64_t first, std::span<const std::uint8_t> bytes,
                                     std::span<const std::int64_t> rows) { return other.Feed(first, bytes, rows); }) &&
        !other.Finish().empty())
      __builtin_trap();
  }
  // The same places read ahead, beside a scan of the bytes shown as they are.
  if (source.AnyStart()) {
    ascii::StretchesAhead ahead(source, strings, options.ColourTagMode == 1);
    const ascii::RowIndex again = ascii::ScanRows(
        source, options, {}, 1 + h[13] % 64, (h[14] & 2) != 0 ? 0 : INT64_MAX,
        [&ahead](int thread, std::int64_t from, std::span<const std::uint8_t> bytes) { ahead.Look(thread, from, bytes); });
    ascii::SearchStretches known;
    if (again.checkpoints != index.checkpoints) __builtin_trap();
    if (streamed && ahead.Stretches(again, known)) {
      const auto early = ascii::SearchRows(source, again, options, strings, nullptr, nullptr, INT64_MAX, &known);
      if (!early || *early != runs) __builtin_trap();
    }
  }

  const auto at = static_cast<document::Offset>(h[15] * 131 % doc.size());
  const document::ByteWrite write{at, h[12]};
  if (!buffer.WriteBytes({&write, 1})) return;
  const ascii::RowIndex before = index;
  if (!ascii::UpdateRowsAfterEdit(source, index, at, at + 1, options)) return;
  const ascii::RowIndex fresh = ascii::ScanRows(source, options);
  if (fresh.checkpoints != index.checkpoints || fresh.totalRows != index.totalRows ||
      fresh.visibleBytes != index.visibleBytes)
    __builtin_trap();
  // The marks searched again around the edit are those of a search of the new text.
  if (!streamed || !found) return;
  const auto again = ascii::SearchRowsAfterEdit(source, before, index, at, at + 1, options, strings, runs);
  const auto now = ascii::SearchRows(source, index, options, strings);
  if (again && now && *again != *now) __builtin_trap();
}

void Ascii(const std::uint8_t* h, std::span<const std::uint8_t> doc) {
  settings::AsciiPageFormat fmt;
  fmt.AscColumns = h[0] % 6;
  fmt.AscLineSpacing = static_cast<std::int8_t>(h[1]) % 40;
  fmt.AscMarginTop = h[2] * 4;
  fmt.AscMarginLeft = h[3] * 4;
  fmt.AscTabWidth = h[4] % 10;
  fmt.AscLineNoMode = settings::LineNumbers{h[5] % 3};
  fmt.AscPageNoMode = settings::PageNumberPlace{h[5] / 3 % 3};
  platform::FontMetrics font;
  font.cellWidth = h[6] % 40;
  font.height = h[7] % 90;
  platform::DeviceMetrics caps{h[8] * 40, h[9] * 40, 600, 600};
  const ascii::AsciiLayout layout =
      ascii::ComputeAsciiLayout(caps, font, settings::UnprintMargins{}, settings::OrientationFromCode(1 + h[10] % 2), fmt);
  ascii::ApplyLayoutLimits(layout, fmt);

  ascii::TextModelOptions options;
  options.ColourTagMode = h[11] & 1;
  if (((h[11] >> 1) & 1) != 0) options.Encoding = platform::TextEncoding::Utf8;
  options.DocExt = (h[11] & 4) != 0 ? ".htm" : ".txt";
  options.AscCharsPerLine = fmt.AscCharsPerLine;
  options.AscLinesPerPage = fmt.AscLinesPerPage;
  options.AscTabWidth = fmt.AscTabWidth;
  ascii::TextModel model;
  ascii::BuildTextModel(model, doc, options);
  Indexed(h, doc, options, model);
  int current = 0;
  const int sheets = ascii::UpdateSheetCount(model.ColumnPageCount(), fmt, layout, current);

  search::StringSearchState strings;
  strings.SearchText[0][0] = doc.empty() ? 'a' : static_cast<char>(doc[0]);
  strings.SearchLength[0] = 1;
  strings.SearchColour[0] = 1 + h[12] % 4;
  const std::string_view lc = model.LcBuf();
  search::MatchStrings({reinterpret_cast<const std::uint8_t*>(lc.data()), lc.size()}, model.LcMark(), strings);

  ascii::SheetDocument sheetDoc;
  sheetDoc.docName = "f.txt";
  sheetDoc.docLength = static_cast<std::int64_t>(doc.size());
  sheetDoc.clock = [] { return ascii::LocalDateTime{2026, 12, 10, 1, 2}; };
  for (int sheet : {0, sheets - 1}) {
    platform::RecordingCanvas canvas;
    ascii::SheetRequest req;
    req.target = (h[13] & 1) != 0 ? ascii::DrawTarget::Printer : ascii::DrawTarget::Screen;
    req.sheet = sheet < 0 ? 0 : sheet;
    req.pageNumber = sheet + 1;
    req.screenCharWidth = h[6] % 20;
    req.screenLinePitch = h[7] % 30;
    ascii::DrawSheet(canvas, model, fmt, layout, sheetDoc, req);
    if (sheet >= 0) ascii::SheetText(model, fmt, layout, sheetDoc, sheet, sheet + 1);
  }
}

void Binary(const std::uint8_t* h, std::span<const std::uint8_t> doc) {
  settings::BinaryPageFormat fmt;
  fmt.BinColumns = h[0] % 5;
  fmt.BinLineSpacing = static_cast<std::int8_t>(h[1]) % 40;
  fmt.BinMarginTop = h[2] * 4;
  fmt.BinColumnGap = static_cast<std::int8_t>(h[3]);
  fmt.BinBlockGap = static_cast<std::int8_t>(h[4]) % 30;
  fmt.BinCrLfMark = h[5] % 4;
  fmt.BinHexCase = h[5] & 1;
  binary::LayoutInput in;
  in.caps = {h[8] * 40, h[9] * 40, 600, 600};
  in.font.cellWidth = h[6] % 40;
  in.font.height = h[7] % 90;
  in.orientation = settings::OrientationFromCode(1 + h[10] % 2);
  const binary::BinaryLayout layout = binary::ComputeBinaryLayout(in, fmt);
  binary::ApplyLayoutLimits(layout, fmt);
  const binary::DumpPaging paging(static_cast<std::int64_t>(doc.size()), fmt);
  std::vector<std::uint8_t> marks(doc.size(), static_cast<std::uint8_t>(h[12] & 0x0F));
  binary::DumpSource source{doc, marks, "f.bin"};
  for (std::int64_t page : {std::int64_t{0}, std::int64_t{paging.PageCount()} - 1}) {
    if (page < 0) continue;
    platform::RecordingCanvas canvas;
    binary::PagePaint paint;
    paint.target = (h[13] & 1) != 0 ? binary::DrawTarget::Printer : binary::DrawTarget::Screen;
    paint.page = page;
    paint.pageNumber = static_cast<int>(page) + 1;
    paint.screenCharWidth = h[6] % 20;
    paint.screenLinePitch = h[7] % 30;
    binary::DrawBinaryPage(canvas, fmt, layout, source, paint);
    binary::BinaryPageText(fmt, source, page, binary::PageTextOptions{});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::span<const std::uint8_t> doc(data + kHeader, size - kHeader);
  Ascii(data, doc);
  Binary(data, doc);
  return 0;
}
