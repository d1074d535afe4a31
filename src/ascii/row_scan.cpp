#include "ascii/row_scan.h"

#include <algorithm>
#include <new>

#include "ascii/row_splitter.h"

namespace tyld::ascii {

const RowCheckpoint* RowIndex::CheckpointOfRow(std::int64_t row) const {
  const auto it = std::partition_point(checkpoints.begin(), checkpoints.end(),
                                       [row](const RowCheckpoint& c) { return c.row <= row; });
  return it == checkpoints.begin() ? (checkpoints.empty() ? nullptr : &checkpoints.front()) : &*(it - 1);
}

const RowCheckpoint* RowIndex::CheckpointOfVisible(std::int64_t visible) const {
  const auto it = std::partition_point(checkpoints.begin(), checkpoints.end(),
                                       [visible](const RowCheckpoint& c) { return c.visible <= visible; });
  return it == checkpoints.begin() ? (checkpoints.empty() ? nullptr : &checkpoints.front()) : &*(it - 1);
}

const RowCheckpoint* RowIndex::CheckpointOfSource(std::int64_t source) const {
  const auto it = std::partition_point(checkpoints.begin(), checkpoints.end(),
                                       [source](const RowCheckpoint& c) { return c.source <= source; });
  return it == checkpoints.begin() ? (checkpoints.empty() ? nullptr : &checkpoints.front()) : &*(it - 1);
}

namespace {

// Cuts parts from `reader` until the source ends, `enough` says so or the cut fails;
// false when a part cannot be read or the cut gave up.
template <class Enough>
bool CutParts(DisplaySource::Reader& reader, TextModelBuilder& builder, Enough&& enough) {
  for (bool last = false; !last;) {
    std::span<const std::uint8_t> part;
    std::int64_t partStart = 0;
    if (!reader.Next(part, last, partStart)) return false;
    std::size_t consumed = 0;
    if (!builder.Split(part.data(), part.size(), last, &consumed, partStart)) return false;
    reader.Consumed(consumed);
    if (enough()) break;
  }
  return true;
}

TextModelOptions WithoutHooks(const TextModelOptions& options) {
  TextModelOptions o = options;
  o.Stop = nullptr;
  return o;
}

}  // namespace

RowIndex ScanRows(const DisplaySource& source, const TextModelOptions& options,
                  const std::function<void(const RowIndex&)>& progress, std::size_t partBytes) {
  RowIndex index;
  index.linesPerPage = std::max<std::int32_t>(1, options.AscLinesPerPage);
  TextModel scratch;
  TextModelBuilder builder(scratch, options);
  try {
    builder.Prepare(0);
    builder.KeepRows(INT64_MAX, INT64_MAX);  // counted, never kept
    builder.RecordCheckpoints(&index.checkpoints, kCheckpointBytes, source.AnyStart());
    DisplaySource::Reader reader = source.From(
        source.Start(), source.AnyStart() ? partBytes : std::min(partBytes, static_cast<std::size_t>(kCheckpointBytes)));
    const bool read = CutParts(reader, builder, [&] {
      if (progress) {
        index.totalRows = builder.Rows();
        index.visibleBytes = builder.Visible();
        progress(index);
      }
      return false;
    });
    if (builder.Stopped()) {
      index.totalRows = builder.Rows();
      index.visibleBytes = builder.Visible();
      return index;
    }
    if (!read) {
      // Bytes that cannot be read show as no text at all.
      RowIndex none;
      none.linesPerPage = index.linesPerPage;
      none.complete = true;
      none.wasText = true;
      return none;
    }
  } catch (const std::bad_alloc&) {
    RowIndex failed;
    failed.linesPerPage = index.linesPerPage;
    failed.complete = true;
    failed.failures.push_back({"行データ用メモリの再割当てに失敗しました。", "確認要求"});
    return failed;
  }
  index.totalRows = builder.Rows();
  index.visibleBytes = builder.Visible();
  index.complete = true;
  index.wasText = true;
  return index;
}

TextModel LayoutRows(const DisplaySource& source, const RowIndex& index, std::int64_t first, std::int64_t count,
                     const TextModelOptions& options) {
  TextModel m;
  m.totalRows_ = index.totalRows;
  m.columnPageCount_ = index.ColumnPageCount();
  m.linesPerPage_ = index.linesPerPage;
  m.utf8Applied_ = index.utf8Applied ? 1 : 0;
  m.rejected_ = index.rejected;
  m.nonAsciiPos_ = static_cast<std::int32_t>(std::min<std::int64_t>(index.nonAsciiPos, INT32_MAX));
  m.lastBuildWasText_ = index.wasText ? 1 : 0;
  m.partial_ = !index.complete;
  m.failures_ = index.failures;
  m.rowBase_ = std::max<std::int64_t>(first, 0);
  m.visibleBase_ = index.visibleBytes;
  const RowCheckpoint* at = index.CheckpointOfRow(m.rowBase_);
  if (at == nullptr || count <= 0 || m.rowBase_ >= index.totalRows) return m;
  const TextModelOptions quiet = WithoutHooks(options);
  TextModelBuilder builder(m, quiet);
  try {
    builder.Prepare(0);
    builder.StartAt(*at);
    builder.KeepRows(m.rowBase_, m.rowBase_ + count);
    DisplaySource::Reader reader = source.From(at->source);
    CutParts(reader, builder, [&] { return builder.Full(); });
    m.visibleBase_ = builder.KeptVisible() >= 0 ? builder.KeptVisible() : builder.Visible();
    builder.AllocateMarks();
  } catch (const std::bad_alloc&) {
    TextModelBuilder::ClearTables(m);
    m.totalRows_ = index.totalRows;
    m.columnPageCount_ = index.ColumnPageCount();
  }
  return m;
}

bool StreamVisibleText(const DisplaySource& source, const RowIndex& index, const TextModelOptions& options,
                       const VisiblePiece& piece, const std::atomic<bool>* stop) {
  return StreamVisibleText(source, index, 0, index.checkpoints.size(), options, piece, stop);
}

bool StreamVisibleText(const DisplaySource& source, const RowIndex& index, std::size_t first, std::size_t end,
                       const TextModelOptions& options, const VisiblePiece& piece, const std::atomic<bool>* stop) {
  const auto& points = index.checkpoints;
  if (first >= std::min(end, points.size()) || index.totalRows == 0) return true;
  TextModel m;
  TextModelOptions o = WithoutHooks(options);
  o.Stop = stop;
  TextModelBuilder builder(m, o);
  builder.Prepare(0);
  builder.StartAt(points[first]);
  builder.KeepRows(points[first].row, end < points.size() ? points[end].row : index.totalRows);
  builder.KeepTextOnly();  // no rows nor blocks: the text and where rows start is all a search needs
  // Long stretches are read a megabyte at a time, as the scan reads them.
  const std::int64_t stretch = (end < points.size() ? points[end].source : source.End()) - points[first].source;
  const auto partBytes = static_cast<std::size_t>(
      source.AnyStart() ? std::clamp<std::int64_t>(stretch, kCheckpointBytes, static_cast<std::int64_t>(kScanPartBytes))
                        : kCheckpointBytes);
  DisplaySource::Reader reader = source.From(points[first].source, partBytes);
  bool wanted = true;
  const bool read = CutParts(reader, builder, [&] {
    const std::int64_t at = builder.KeptVisible() >= 0 ? builder.KeptVisible() : builder.Visible();
    const std::string& text = builder.KeptText();
    wanted = piece(at, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, builder.KeptRowStarts());
    builder.DropKept();
    return !wanted || builder.Full();
  });
  return read && wanted && !builder.Stopped();
}

std::int64_t RowOfVisible(const DisplaySource& source, const RowIndex& index, std::int64_t visible,
                          const TextModelOptions& options) {
  return VisibleRowFinder(source, index, options).RowOf(visible);
}

std::int64_t VisibleRowFinder::RowOf(std::int64_t visible) {
  const RowCheckpoint* at = index_.CheckpointOfVisible(visible);
  if (at == nullptr || index_.totalRows == 0) return 0;
  if (visible >= index_.visibleBytes) return index_.totalRows - 1;
  if (at != laidOut_) {
    const auto next = static_cast<std::size_t>(at - index_.checkpoints.data()) + 1;
    const std::int64_t end = next < index_.checkpoints.size() ? index_.checkpoints[next].row + 1 : index_.totalRows;
    rows_ = LayoutRows(source_, index_, at->row, end - at->row, options_);
    laidOut_ = at;
  }
  const TextModel& w = rows_;
  const auto blocks = w.TextBlocks();
  const auto rows = w.TextRows();
  const std::int64_t offset = visible - w.VisibleBase();
  const auto block = std::partition_point(blocks.begin(), blocks.end(),
                                          [offset](const TextBlock& b) { return b.Offset + b.Length <= offset; });
  const auto b = static_cast<std::int32_t>(block - blocks.begin());
  // Empty rows end where they start, so the row found is the one holding the block.
  const auto row = std::partition_point(rows.begin(), rows.end(),
                                        [b](const TextRow& r) { return r.FirstBlock + r.BlockCount <= b; });
  return std::min(w.RowBase() + (row - rows.begin()), index_.totalRows - 1);
}

bool UpdateRowsAfterEdit(const DisplaySource& source, RowIndex& index, std::int64_t first, std::int64_t end,
                         const TextModelOptions& options, std::int64_t limit) {
  auto& old = index.checkpoints;
  if (!source.AnyStart() || !index.complete || !index.wasText || old.empty()) return false;
  // A piece looks a byte or two past its end (a pair's trail byte, CR LF): start from a
  // checkpoint a few bytes before the change.
  auto from = std::partition_point(old.begin(), old.end(),
                                   [first](const RowCheckpoint& c) { return c.source + 4 <= first; });
  if (from != old.begin()) --from;
  const RowCheckpoint start = *from;
  const auto kept = static_cast<std::size_t>(from - old.begin());

  std::vector<RowCheckpoint> fresh;
  TextModel scratch;
  const TextModelOptions quiet = WithoutHooks(options);
  TextModelBuilder builder(scratch, quiet);
  builder.Prepare(0);
  builder.StartAt(start);
  builder.KeepRows(INT64_MAX, INT64_MAX);
  builder.RecordCheckpoints(&fresh, kCheckpointBytes, true);
  DisplaySource::Reader reader = source.From(start.source);
  std::size_t looked = 0;
  std::size_t meetFresh = 0;
  std::size_t meetOld = 0;
  bool met = false;
  bool tooFar = false;
  const bool read = CutParts(reader, builder, [&] {
    for (; looked < fresh.size(); ++looked) {
      const RowCheckpoint& c = fresh[looked];
      if (c.source < end) continue;
      const auto o = std::partition_point(old.begin(), old.end(),
                                          [&c](const RowCheckpoint& x) { return x.source < c.source; });
      if (o != old.end() && o->source == c.source && o->colour == c.colour) {
        met = true;
        meetFresh = looked;
        meetOld = static_cast<std::size_t>(o - old.begin());
        return true;
      }
    }
    tooFar = !fresh.empty() && fresh.back().source - first > limit;
    return tooFar;
  });
  if (!read || tooFar) return false;
  std::vector<RowCheckpoint> merged(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(kept));
  if (met) {
    const std::int64_t rows = fresh[meetFresh].row - old[meetOld].row;
    const std::int64_t visible = fresh[meetFresh].visible - old[meetOld].visible;
    merged.insert(merged.end(), fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(meetFresh));
    for (std::size_t i = meetOld; i < old.size(); ++i) {
      RowCheckpoint c = old[i];
      c.row += rows;
      c.visible += visible;
      merged.push_back(c);
    }
    index.totalRows += rows;
    index.visibleBytes += visible;
  } else {
    // Cut to the end: the rest is what was cut.
    merged.insert(merged.end(), fresh.begin(), fresh.end());
    index.totalRows = builder.Rows();
    index.visibleBytes = builder.Visible();
  }
  old = std::move(merged);
  return true;
}

}  // namespace tyld::ascii
