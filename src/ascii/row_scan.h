#pragma once
// The row index of a display source, and the rows of any stretch of it laid out again from
// the nearest checkpoint: what a sheet is drawn, printed and searched from.
#include <atomic>
#include <cstdint>
#include <span>
#include <functional>
#include <vector>

#include "ascii/display_source.h"
#include "ascii/row_index.h"
#include "ascii/text_model.h"

namespace tyld::ascii {

// A checkpoint at the first piece start after every this many source bytes: a sheet is cut
// again from at most about this much text.
inline constexpr std::int64_t kCheckpointBytes = std::int64_t{64} << 10;
// How much the row scan reads at a time: reads this big go to the file straight, past the
// block cache. A converted source, whose checkpoints can only be at part starts, reads no
// more than a checkpoint's worth.
inline constexpr std::size_t kScanPartBytes = std::size_t{1} << 20;
// From this many bytes of a source shown as it is on (and given two cores), the scan is
// shared by two threads.
inline constexpr std::int64_t kScanSplitBytes = std::int64_t{8} << 20;

// Cuts the whole source into rows, keeping only checkpoints and totals. `progress` (may be
// null) is given the index so far now and then (incomplete, for the first sheets). An
// unreadable source gives no rows, a stop (options.Stop) an incomplete index. From
// `splitBytes` on, the later half is cut on a second thread from a line start, and its
// checkpoints are taken over, moved, where the first half's cut meets them. `look` (may be
// empty) sees the bytes of a source shown as it is a part at a time, as the cut reads them:
// thread 0 from the start, thread 1 (the later half, on a thread of its own) from a line
// start after the middle, each in order without a gap from where it started; between them
// every byte the index was cut from.
using PartLook = std::function<void(int thread, std::int64_t at, std::span<const std::uint8_t> bytes)>;
RowIndex ScanRows(const DisplaySource& source, const TextModelOptions& options,
                  const std::function<void(const RowIndex&)>& progress = {}, std::size_t partBytes = kScanPartBytes,
                  std::int64_t splitBytes = kScanSplitBytes, const PartLook& look = {});

// Rows [first, first + count) laid out as a model (its RowBase() is `first`), with the
// index's totals and state.
TextModel LayoutRows(const DisplaySource& source, const RowIndex& index, std::int64_t first, std::int64_t count,
                     const TextModelOptions& options);

// The visible text of every row, in order, a part at a time: its first visible byte, its
// bytes and where rows start in it (rows with text only). False when `piece` says stop
// (returns false), the source cannot be read or `stop` turns true.
using VisiblePiece = std::function<bool(std::int64_t first, std::span<const std::uint8_t> bytes,
                                        std::span<const std::int64_t> rowStarts)>;
bool StreamVisibleText(const DisplaySource& source, const RowIndex& index, const TextModelOptions& options,
                       const VisiblePiece& piece, const std::atomic<bool>* stop = nullptr);
// The same for the rows from checkpoint `first` up to checkpoint `end` only (the text's end
// when `end` is the number of checkpoints).
bool StreamVisibleText(const DisplaySource& source, const RowIndex& index, std::size_t first, std::size_t end,
                       const TextModelOptions& options, const VisiblePiece& piece, const std::atomic<bool>* stop);

// The row that holds visible byte `visible` (the last row for the end).
std::int64_t RowOfVisible(const DisplaySource& source, const RowIndex& index, std::int64_t visible,
                          const TextModelOptions& options);

// RowOfVisible for many bytes: where the rows of one checkpoint's stretch start is found
// once and kept, so the rows of bytes asked in rising order cost one cut of the text at most.
class VisibleRowFinder {
 public:
  VisibleRowFinder(const DisplaySource& source, const RowIndex& index, const TextModelOptions& options)
      : source_(source), index_(index), options_(options) {}
  std::int64_t RowOf(std::int64_t visible);

 private:
  const DisplaySource& source_;
  const RowIndex& index_;
  const TextModelOptions& options_;
  const RowCheckpoint* laidOut_ = nullptr;  // whose stretch the starts are of
  std::vector<std::int64_t> starts_;        // where its rows that hold text start
  std::vector<std::int64_t> numbers_;       // and their row numbers
};

// The rows of visible bytes `visibles` (ascending), as VisibleRowFinder finds them; from
// `splitCount` bytes on (and with two cores), two threads share them, a half each.
std::vector<std::int64_t> RowsOfVisible(const DisplaySource& source, const RowIndex& index,
                                        const TextModelOptions& options, std::span<const std::int64_t> visibles,
                                        std::size_t splitCount = 64);

// After bytes [first, end) of a document shown as it is changed in place: the rows cut again
// from the checkpoint before them until they meet the old ones, the rest moved by the
// difference. False when they do not meet within `limit` bytes (the caller scans again).
bool UpdateRowsAfterEdit(const DisplaySource& source, RowIndex& index, std::int64_t first, std::int64_t end,
                         const TextModelOptions& options, std::int64_t limit = std::int64_t{4} << 20);

}  // namespace tyld::ascii
