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


// A message the caller shows in a message box after a failed build (texts UTF-8).
struct BuildFailure {
  std::string text;
  std::string caption;
};

// Gives the next part of the bytes to show: a part ends after an LF, or is the last one
// (`last`); false when the bytes cannot be read.
using PartSource = std::function<bool(std::span<const std::uint8_t>& part, bool& last)>;

class TextModel {
 public:
  // Rows of the last successful build; 0 when there is nothing to show.
  [[nodiscard]] std::int32_t TotalRows() const { return totalRows_; }
  [[nodiscard]] std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
  [[nodiscard]] std::int32_t BlockCount() const { return static_cast<std::int32_t>(blocks_.size()); }
  // Column pages: PageStarts() has ColumnPageCount() + 1 entries, the last one RowCount().
  [[nodiscard]] std::int32_t ColumnPageCount() const { return columnPageCount_; }
  [[nodiscard]] std::int32_t NonAsciiPos() const { return nonAsciiPos_; }
  [[nodiscard]] std::int32_t Utf8Applied() const { return utf8Applied_; }
  [[nodiscard]] std::int32_t LastBuildWasText() const { return lastBuildWasText_; }
  // True when the last build refused the document (a control byte at NonAsciiPos()).
  [[nodiscard]] bool Rejected() const { return rejected_; }
  // True when the rows are those of the document's start only (BuildTextModelStart): the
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
  // Rows [first, end) of a column page; empty when the page does not exist.
  struct RowRange {
    std::int32_t first = 0;
    std::int32_t end = 0;
  };
  [[nodiscard]] RowRange ColumnPageRows(std::int64_t columnPage) const;

  // A new document was loaded: give back the memory of the tables and the text buffers.
  void ReleaseTables();

 private:
  friend bool BuildTextModel(TextModel&, std::span<const std::uint8_t>, const TextModelOptions&);
  friend bool BuildTextModelInParts(TextModel&, std::size_t, const PartSource&, const TextModelOptions&, bool);
  friend bool BuildTextModelStart(TextModel&, std::span<const std::uint8_t>, const TextModelOptions&, std::size_t);
  friend class TextModelBuilder;
  friend void RefuseOversizedText(TextModel&);

  // Big per-document buffers, zeroed by the system: marks cost memory only where set.
  template <class T>
  using Table = std::vector<T, platform::LargeBlockAllocator<T>>;
  Table<char> lcBuf_;
  Table<std::uint8_t> lcMark_;
  Table<TextBlock> blocks_;
  Table<TextRow> rows_;
  Table<std::int32_t> pageStarts_;
  std::int32_t totalRows_ = 0;
  std::int32_t columnPageCount_ = 0;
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

// As BuildTextModel for a document of `length` bytes checked already (see TextChecked),
// its display bytes given a part at a time, so they are never held whole: the document
// itself, or its UTF-8 conversion (`converted`). Bytes that cannot be read give an empty
// model, as an unreadable document does.
bool BuildTextModelInParts(TextModel& model, std::size_t length, const PartSource& next,
                           const TextModelOptions& options, bool converted = false);

// The rows of the document's start only, to show while the whole build runs: the lines
// that end within its first `bytes` bytes (of the UTF-8 text for a converted one), shown
// as the whole document is (its conversion is chosen from all of it). These are the first
// rows the whole build gives. False, and an empty model, for a mail, a document no longer
// than `bytes`, a start without a line end or with a byte the whole build refuses.
bool BuildTextModelStart(TextModel& model, std::span<const std::uint8_t> doc,
                         const TextModelOptions& options, std::size_t bytes);

// The most text bytes a model holds (its offsets are 32-bit).
inline constexpr std::size_t kMaxTextBytes = 0x7FFFFFFF - (8u << 20);

// Makes the model that of a text longer than kMaxTextBytes: empty, with the failure a
// whole build gives it.
void RefuseOversizedText(TextModel& model);

}  // namespace tyld::ascii
