#pragma once
// The ASCII screen's text model: the document's bytes turned into display rows of coloured
// blocks and a page index, ready for the sheet painter and the string search.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/display_encoding.h"
#include "ascii/row_index.h"
#include "ascii/text_check.h"
#include "ascii/text_model_options.h"
#include "platform/canvas.h"
#include "platform/large_block.h"

namespace tyld::ascii {

using platform::Colour;

// One run of text of one colour; its bytes are LcBuf[Offset, Offset + Length).
struct TextBlock {
  std::int32_t Offset = 0;
  std::int32_t Length = 0;
  Colour Color = 0;
};

// One display row: blocks FirstBlock .. FirstBlock + BlockCount - 1 (none for an empty row).
struct TextRow {
  std::int32_t FirstBlock = 0;
  std::int32_t BlockCount = 0;
};

class TextModel {
 public:
  // Rows of the last successful build; 0 when there is nothing to show.
  [[nodiscard]] std::int64_t TotalRows() const { return totalRows_; }
  // The rows held: all of them, or for a model laid out from a row index the rows from
  // RowBase() on, their visible bytes from VisibleBase() on (LcBuf and the block offsets
  // count from there).
  [[nodiscard]] std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
  [[nodiscard]] std::int64_t RowBase() const { return rowBase_; }
  [[nodiscard]] std::int64_t VisibleBase() const { return visibleBase_; }
  [[nodiscard]] std::int32_t BlockCount() const { return static_cast<std::int32_t>(blocks_.size()); }
  // Column pages: PageStarts() has ColumnPageCount() + 1 entries, the last one RowCount().
  [[nodiscard]] std::int64_t ColumnPageCount() const { return columnPageCount_; }
  [[nodiscard]] std::int32_t NonAsciiPos() const { return nonAsciiPos_; }
  [[nodiscard]] std::int32_t Utf8Applied() const { return utf8Applied_; }
  [[nodiscard]] std::int32_t LastBuildWasText() const { return lastBuildWasText_; }
  // True when the last build refused the document (a control byte at NonAsciiPos()).
  [[nodiscard]] bool Rejected() const { return rejected_; }
  // True when the rows are those of the document's start only (their cut goes on): the
  // totals are not known yet.
  [[nodiscard]] bool Partial() const { return partial_; }
  // Messages of the last build's failure, in the order they are to be shown.
  [[nodiscard]] const std::vector<BuildFailure>& Failures() const { return failures_; }

  [[nodiscard]] std::span<const TextRow> TextRows() const { return rows_; }
  [[nodiscard]] std::span<const TextBlock> TextBlocks() const { return blocks_; }
  [[nodiscard]] std::span<const std::int32_t> PageStarts() const { return pageStarts_; }

  // The visible bytes of all rows (Shift-JIS, no line ends, no tags) and their marks.
  [[nodiscard]] std::string_view LcBuf() const { return {lcBuf_.data(), lcBuf_.size()}; }
  [[nodiscard]] std::int32_t LcBufUsed() const { return static_cast<std::int32_t>(lcBuf_.size()); }
  // One mark byte per LcBuf byte; bits 0-3 are the search highlights.
  [[nodiscard]] std::span<std::uint8_t> LcMark() { return lcMark_; }
  [[nodiscard]] std::span<const std::uint8_t> LcMark() const { return lcMark_; }
  void ClearMarks();

  [[nodiscard]] std::string_view BlockText(const TextBlock& b) const;
  [[nodiscard]] std::span<const std::uint8_t> BlockMarks(const TextBlock& b) const;
  // The rows held of a column page, [first, end) in RowCount() terms; empty when the page
  // does not exist or none of its rows are held.
  struct RowRange {
    std::int32_t first = 0;
    std::int32_t end = 0;
  };
  [[nodiscard]] RowRange ColumnPageRows(std::int64_t columnPage) const;

  // A new document was loaded: give back the memory of the tables and the text buffers.
  void ReleaseTables();

 private:
  friend bool BuildTextModel(TextModel&, std::span<const std::uint8_t>, const TextModelOptions&);
  friend class TextModelBuilder;
  friend TextModel LayoutRows(const class DisplaySource&, const RowIndex&, std::int64_t, std::int64_t,
                              const TextModelOptions&);

  // Big per-document buffers, zeroed by the system: marks cost memory only where set.
  template <class T>
  using Table = std::vector<T, platform::LargeBlockAllocator<T>>;
  Table<char> lcBuf_;
  Table<std::uint8_t> lcMark_;
  Table<TextBlock> blocks_;
  Table<TextRow> rows_;
  Table<std::int32_t> pageStarts_;
  std::int64_t totalRows_ = 0;
  std::int64_t columnPageCount_ = 0;
  std::int32_t linesPerPage_ = 1;
  std::int64_t rowBase_ = 0;
  std::int64_t visibleBase_ = 0;
  std::int32_t nonAsciiPos_ = 0;
  std::int32_t utf8Applied_ = 0;
  std::int32_t lastBuildWasText_ = 0;
  bool rejected_ = false;
  bool partial_ = false;
  std::vector<BuildFailure> failures_;
};

// Rebuilds the model from the document bytes. False for a rejected document, after a
// failure (see Failures()) and when stopped; the result is kept as LastBuildWasText().
bool BuildTextModel(TextModel& model, std::span<const std::uint8_t> doc,
                    const TextModelOptions& options);

// The most text bytes a model holds (its offsets are 32-bit).
inline constexpr std::size_t kMaxTextBytes = 0x7FFFFFFF - (8u << 20);

}  // namespace tyld::ascii
