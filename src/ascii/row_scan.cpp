#include "ascii/row_scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "ascii/row_splitter.h"
#include "ascii/side_by_side.h"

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

// Each byte of the parts read is shown to `look` once, though parts start again where the
// cut left the last one.
struct Looker {
  const PartLook* look = nullptr;
  int thread = 0;
  std::int64_t upTo = 0;  // bytes before this were seen
  void See(std::span<const std::uint8_t> part, std::int64_t partStart) {
    if (look == nullptr || !*look || partStart < 0) return;
    const auto from = static_cast<std::size_t>(std::max<std::int64_t>(upTo - partStart, 0));
    if (from < part.size()) (*look)(thread, partStart + static_cast<std::int64_t>(from), part.subspan(from));
    upTo = std::max(upTo, partStart + static_cast<std::int64_t>(part.size()));
  }
};

// Cuts parts from `reader` until the source ends, `enough` says so or the cut fails;
// false when a part cannot be read or the cut gave up.
template <class Enough>
bool CutParts(DisplaySource::Reader& reader, TextModelBuilder& builder, Enough&& enough, Looker* looker = nullptr) {
  for (bool last = false; !last;) {
    std::span<const std::uint8_t> part;
    std::int64_t partStart = 0;
    if (!reader.Next(part, last, partStart)) return false;
    if (looker != nullptr) looker->See(part, partStart);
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

// The rows of a source's later half, cut on a thread of its own from a line start while the
// scan cuts the first half. Its checkpoints count rows and visible bytes from that start, in
// the colour of no tag; where the scan records a checkpoint at the same place in the same
// colour, both cuts are in the same state there, and the rest is the later half's, moved.
class LaterRows {
 public:
  struct Meeting {
    std::size_t scan = 0;   // the scan's checkpoint
    std::size_t later = 0;  // the later half's at the same place
    std::int64_t rows = 0;  // what the later half's counts are short of the scan's there
    std::int64_t visible = 0;
  };

  LaterRows(const DisplaySource& source, const TextModelOptions& options, std::int64_t from, std::size_t partBytes,
            const PartLook& look)
      : userStop_(options.Stop) {
    TextModelOptions own = WithoutHooks(options);
    own.Stop = &stop_;
    thread_ = std::thread([this, &source, own, from, partBytes, &look] { Cut(source, own, from, partBytes, look); });
  }
  LaterRows(const LaterRows&) = delete;
  LaterRows& operator=(const LaterRows&) = delete;
  ~LaterRows() {
    stop_.store(true, std::memory_order_relaxed);
    thread_.join();
  }

  // The first of the scan's checkpoints from `looked` on that meets one of the later half's.
  // `looked` moves past those that meet none; one past where the later half has got to is
  // looked at again next time.
  std::optional<Meeting> Meets(const std::vector<RowCheckpoint>& scan, std::size_t& looked) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (done_ && !cut_) looked = scan.size();
    for (; looked < scan.size(); ++looked) {
      const RowCheckpoint& c = scan[looked];
      if (published_.empty() || c.source < published_.front().source) continue;
      if (c.source > published_.back().source && !done_) return std::nullopt;
      const auto it = std::partition_point(published_.begin(), published_.end(),
                                           [&c](const RowCheckpoint& x) { return x.source < c.source; });
      if (it != published_.end() && it->source == c.source && it->colour == c.colour)
        return Meeting{looked, static_cast<std::size_t>(it - published_.begin()), c.row - it->row,
                       c.visible - it->visible};
    }
    return std::nullopt;
  }

  // Waits for the later half's cut, calling `poll` now and then; false when it did not cut
  // to the end (unreadable, stopped, out of memory).
  bool Finish(const std::function<void()>& poll) {
    std::unique_lock<std::mutex> guard(lock_);
    while (!ended_.wait_for(guard, std::chrono::milliseconds(10), [this] { return done_; })) {
      guard.unlock();
      poll();
      guard.lock();
    }
    return cut_;
  }

  // The scan's index with the later half's checkpoints and totals from the meeting on.
  void TakeOver(const Meeting& m, RowIndex& index) {
    const std::lock_guard<std::mutex> guard(lock_);
    index.checkpoints.resize(m.scan);
    for (std::size_t i = m.later; i < published_.size(); ++i) {
      RowCheckpoint c = published_[i];
      c.row += m.rows;
      c.visible += m.visible;
      index.checkpoints.push_back(c);
    }
    index.totalRows = rows_ + m.rows;
    index.visibleBytes = visible_ + m.visible;
  }

 private:
  void Cut(const DisplaySource& source, const TextModelOptions& options, std::int64_t from, std::size_t partBytes,
           const PartLook& look) {
    bool cut = false;
    std::int64_t rows = 0;
    std::int64_t visible = 0;
    try {
      TextModel scratch;
      TextModelBuilder builder(scratch, options);
      builder.Prepare(0);
      builder.StartAt({from, 0, 0, 0});
      builder.KeepRows(INT64_MAX, INT64_MAX);
      std::vector<RowCheckpoint> points;
      builder.RecordCheckpoints(&points, kCheckpointBytes, true);
      DisplaySource::Reader reader = source.From(from, partBytes);
      Looker looker{&look, 1, from};
      std::size_t shown = 0;
      const auto publish = [&] {
        const std::lock_guard<std::mutex> guard(lock_);
        published_.insert(published_.end(), points.begin() + static_cast<std::ptrdiff_t>(shown), points.end());
        shown = points.size();
      };
      const bool read = CutParts(reader, builder, [&] {
        if (userStop_ != nullptr && userStop_->load(std::memory_order_relaxed)) stop_.store(true);
        publish();
        return false;
      }, &looker);
      publish();
      cut = read && !builder.Stopped();
      rows = builder.Rows();
      visible = builder.Visible();
    } catch (const std::bad_alloc&) {
      cut = false;
    }
    {
      const std::lock_guard<std::mutex> guard(lock_);
      cut_ = cut;
      rows_ = rows;
      visible_ = visible;
      done_ = true;
    }
    ended_.notify_all();
  }

  const std::atomic<bool>* userStop_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable ended_;
  std::vector<RowCheckpoint> published_;  // the later half's checkpoints so far
  bool done_ = false;
  bool cut_ = false;  // cut to the end
  std::int64_t rows_ = 0;
  std::int64_t visible_ = 0;
  std::thread thread_;  // joined by the destructor, before the members it uses go
};

// Where the later half of a scan shared by two threads starts: the first line start after
// the middle, looked for in a megabyte; -1 when the scan is not shared.
std::int64_t LaterHalfStart(const DisplaySource& source, const TextModelOptions& options, std::int64_t splitBytes) {
  const std::int64_t length = source.End() - source.Start();
  // A measured width is asked of one font from one thread only.
  if (!source.AnyStart() || options.TextWidth || length < std::max<std::int64_t>(splitBytes, 2) ||
      !TwoThreads())
    return -1;
  const std::int64_t middle = source.Start() + length / 2;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::int64_t>(source.End() - middle, 1 << 20)));
  const std::int64_t n = source.ReadShown(middle, bytes);
  if (n <= 0) return -1;
  const void* lf = std::memchr(bytes.data(), '\n', static_cast<std::size_t>(n));
  if (lf == nullptr) return -1;
  const std::int64_t at = middle + (static_cast<const std::uint8_t*>(lf) - bytes.data()) + 1;
  return at < source.End() ? at : -1;
}

}  // namespace

RowIndex ScanRows(const DisplaySource& source, const TextModelOptions& options,
                  const std::function<void(const RowIndex&)>& progress, std::size_t partBytes,
                  std::int64_t splitBytes, const PartLook& look) {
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
    const auto tell = [&] {
      if (progress) {
        index.totalRows = builder.Rows();
        index.visibleBytes = builder.Visible();
        progress(index);
      }
    };
    const std::int64_t laterStart = LaterHalfStart(source, options, splitBytes);
    std::unique_ptr<LaterRows> later;
    if (laterStart >= 0) {
      try {
        later = std::make_unique<LaterRows>(source, options, laterStart, partBytes, look);
      } catch (const std::system_error&) {
        // No thread to be had: this one cuts it all.
      }
    }
    Looker looker{&look, 0, source.Start()};
    std::size_t looked = 0;
    std::optional<LaterRows::Meeting> met;
    const auto cutOn = [&] {
      return CutParts(reader, builder, [&] {
        tell();
        if (later) met = later->Meets(index.checkpoints, looked);
        return met.has_value();
      }, &looker);
    };
    bool read = cutOn();
    if (met) {
      if (later->Finish(tell)) {
        later->TakeOver(*met, index);
        index.complete = true;
        index.wasText = true;
        return index;
      }
      // The later half was not cut to its end: the scan goes on to the end itself (a stop
      // is seen at its next piece).
      later.reset();
      met.reset();
      read = cutOn();
    }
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
    TextModel scratch;
    TextModelBuilder builder(scratch, WithoutHooks(options_));
    builder.Prepare(0);
    builder.StartAt(*at);
    builder.KeepRows(at->row, end);
    builder.KeepRowStartsOnly();
    DisplaySource::Reader reader = source_.From(at->source);
    CutParts(reader, builder, [&builder] { return builder.Full(); });
    starts_ = builder.KeptRowStarts();
    numbers_ = builder.KeptRowNumbers();
    laidOut_ = at;
  }
  // The row that holds the byte is the last one with text starting at or before it (empty
  // rows start and end at the same byte).
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), visible);
  if (it == starts_.begin()) return at->row;
  return std::min(numbers_[static_cast<std::size_t>(it - starts_.begin()) - 1], index_.totalRows - 1);
}

std::vector<std::int64_t> RowsOfVisible(const DisplaySource& source, const RowIndex& index,
                                        const TextModelOptions& options, std::span<const std::int64_t> visibles,
                                        std::size_t splitCount) {
  std::vector<std::int64_t> rows(visibles.size());
  const auto find = [&](std::size_t from, std::size_t to) {
    VisibleRowFinder finder(source, index, options);
    for (std::size_t i = from; i < to; ++i) rows[i] = finder.RowOf(visibles[i]);
  };
  const std::size_t half = visibles.size() >= splitCount && TwoThreads() ? visibles.size() / 2 : visibles.size();
  SideBySide(half < visibles.size(), [&] { find(0, half); }, [&] { find(half, visibles.size()); });
  return rows;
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
