/*
 * Turns the printer's printable area, the binary font measured on the printer and a binary page
 * format into the dump grid, then does the page arithmetic on that grid. ComputeBinaryLayout works
 * out the margins, the text lines and how many blocks and columns fit. ApplyLayoutLimits writes
 * those maxima back into the format. DumpPaging and the free functions read the format's column
 * and block counts through EffectiveColumns and EffectiveBlocksPerColumn to map byte offsets to
 * pages. All page arithmetic is int64, and every block or column count is held within
 * 1..kMaxBlocks.
 */
#include "binary/binary_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "binary/page_geometry.h"
#include "platform/page_units.h"

namespace tyld::binary {
namespace {

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Grid values are int32; a line count outside that range is clamped to its nearest end rather than
// wrapped.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kIntMin, kIntMax));
}

// At least one, at most kMaxBlocks.
std::int32_t CountOf(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, kMaxBlocks)); }

}  // namespace

BinaryLayout ComputeBinaryLayout(const LayoutInput& in, const settings::BinaryPageFormat& fmt) {
  BinaryLayout out;
  out.area = pages::ComputePrintableArea(in.caps, in.font, fmt.BinLineSpacing, in.orientation, in.unprint);
  const pages::PrintableArea& a = out.area;

  out.topLines = a.MarginLines(fmt.BinMarginTop);
  std::int64_t bottom = a.MarginLines(fmt.BinMarginBottom);
  // The page number and the date take three lines of their own; the file name alone stands
  // in the bottom margin, which must hold it.
  if (fmt.BinPageNoMode != settings::PageNumberPlace::Off || fmt.BinDateMode != settings::FooterDate::Off) bottom += 3;
  else if (fmt.BinFileNameMode != settings::FooterFileName::Off) bottom = std::max<std::int64_t>(bottom, pages::kFooterMarginLines);
  out.bottomLines = Saturate(bottom);
  // Margins larger than the page make this negative; CountOf below still leaves one block.
  out.textLines = Saturate(std::int64_t{a.linesDown} - out.bottomLines - out.topLines);

  // A block takes 16 lines and a gap; a gap that swallows a whole block leaves one block.
  out.blockGapLines = a.linesPerMm * fmt.BinBlockGap;
  const double perBlock = out.blockGapLines + kBlockLines;
  std::int64_t blocks = 1;
  // n blocks take n * 16 lines and n - 1 gaps below the three heading lines, so n fits while n *
  // perBlock - gap + 3 <= textLines; adding the gap back before dividing counts no gap after the
  // last block.
  if (perBlock > 0) blocks = ToDevice((out.textLines - kHeadingLines + out.blockGapLines) / perBlock);
  out.maxBlocksPerColumn = CountOf(blocks);

  out.leftChars = a.MarginChars(fmt.BinMarginLeft);
  out.gapChars = a.MarginChars(fmt.BinColumnGap);
  const std::int64_t perColumn = std::int64_t{out.gapChars} + kColumnChars;
  std::int64_t columns = 1;
  // The same reasoning across: n columns take n * 78 characters, n - 1 gaps and the left margin.
  // Example: 200 characters across, left 4 and gap 2 give (2 - 4 + 200) / 80 = 2 columns, as a
  // third would need 242.
  if (perColumn > 0) columns = (std::int64_t{out.gapChars} - out.leftChars + a.charsAcross) / perColumn;
  out.maxColumns = CountOf(columns);
  return out;
}

BinaryLayout ComputeBinaryLayout(platform::Canvas& printer, const platform::FontDescription& binFont,
                                 int pointTenths, settings::Orientation orientation,
                                 const settings::UnprintMargins& unprint, const settings::BinaryPageFormat& fmt) {
  LayoutInput in;
  in.caps = printer.Device();
  // The font is scaled to the printer's vertical resolution and selected before Metrics is read,
  // so the metrics are those of the binary font on that device.
  printer.SelectFont(platform::FontForDevice(binFont, pointTenths, in.caps.dpiY));
  in.font = printer.Metrics();
  in.orientation = orientation;
  in.unprint = unprint;
  return ComputeBinaryLayout(in, fmt);
}

void ApplyLayoutLimits(const BinaryLayout& layout, settings::BinaryPageFormat& fmt) {
  // Blocks per column always take the maximum, while a column count below the maximum is kept.
  fmt.BinBlocksPerColumn = layout.maxBlocksPerColumn;
  if (fmt.BinColumns > layout.maxColumns) fmt.BinColumns = layout.maxColumns;
}

std::int32_t EffectiveColumns(const settings::BinaryPageFormat& fmt) {
  return CountOf(fmt.BinColumns);
}

std::int32_t EffectiveBlocksPerColumn(const settings::BinaryPageFormat& fmt) {
  return CountOf(fmt.BinBlocksPerColumn);
}

DumpPaging::DumpPaging(std::int64_t length, const settings::BinaryPageFormat& fmt)
    : length_(std::max<std::int64_t>(length, 0)),
      columns_(EffectiveColumns(fmt)),
      blocks_(EffectiveBlocksPerColumn(fmt)) {}

std::int64_t DumpPaging::BlocksPerPage() const { return std::int64_t{columns_} * blocks_; }

std::int64_t DumpPaging::BytesPerPage() const { return BlocksPerPage() * kBlockBytes; }

std::int64_t DumpPaging::PageCount() const {
  if (length_ <= 0) return 0;
  // Example: 1537 bytes in 3 columns of 2 blocks: 1536 / 256 = 6, / 3 = 2, / 2 = 1, plus 1 gives 2
  // pages; 1536 bytes give 1 page.
  return (length_ - 1) / kBlockBytes / columns_ / blocks_ + 1;
}

std::int64_t DumpPaging::FirstBlock(std::int64_t page) const {
  // Every page past the data's end is as empty as the first one past it; clamping there
  // keeps the products within int64 for any page index.
  const std::int64_t blocks = std::max<std::int64_t>(length_, std::int64_t{1} << 31) / kBlockBytes;
  const std::int64_t limit = blocks / BlocksPerPage() + 1;
  // A negative page gives block 0; pages past limit give limit's first block.
  return std::clamp<std::int64_t>(page, 0, limit) * BlocksPerPage();
}

std::int64_t DumpPaging::FirstOffset(std::int64_t page) const {
  return FirstBlock(page) * kBlockBytes;
}

std::int64_t DumpPaging::LastOffset(std::int64_t page) const {
  // For a page at or past the end, FirstOffset is at least length_, so the last offset comes out
  // below the first.
  return std::min(FirstOffset(page) + BytesPerPage(), length_) - 1;
}

std::int64_t DumpPaging::PageOfPosition(std::int64_t u) const {
  // C division truncates toward zero, so u = 0 gives page 0.
  return ((u - 1) / kBlockBytes) / columns_ / blocks_;
}

void UpdateBinaryPageCount(std::int64_t length, const settings::BinaryPageFormat& fmt,
                           BinaryViewState& view) {
  view.BinPageCount = DumpPaging(length, fmt).PageCount();
  // With no data the count is 0, so the current page always returns to 0.
  if (view.BinCurrentPage >= view.BinPageCount || view.BinCurrentPage < 0) view.BinCurrentPage = 0;
}

std::int64_t PageOfPosition(std::int64_t u, const settings::BinaryPageFormat& fmt) {
  // The length plays no part in PageOfPosition, so 0 is passed.
  return DumpPaging(0, fmt).PageOfPosition(u);
}

}  // namespace tyld::binary
