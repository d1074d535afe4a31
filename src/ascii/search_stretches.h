#pragma once
// Where a string search of the visible text has to cut rows at all. The shown bytes are
// read once as they are, at memory speed, for places where an occurrence could start: the
// string itself, the string split by line ends, a TAB or a colour tag close by. Only the
// stretches between checkpoints that hold such a place are cut into rows and searched.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ascii/display_source.h"
#include "ascii/row_index.h"
#include "ascii/text_model_options.h"
#include "search/mark_runs.h"
#include "search/string_search.h"

namespace tyld::ascii {

// Checkpoints [first, end) of an index: the rows from checkpoint `first` up to checkpoint
// `end` (the text's end when `end` is the number of checkpoints).
struct CheckpointSpan {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const CheckpointSpan&, const CheckpointSpan&) = default;
};

// From this many bytes of text on, a search is shared by two threads (given two cores).
inline constexpr std::int64_t kSearchSplitBytes = std::int64_t{8} << 20;

struct SearchStretches {
  bool whole = true;                  // the bytes cannot tell: search the whole text
  std::vector<CheckpointSpan> spans;  // else these, ascending and apart (none: no hit anywhere)
};

// The stretches of `index` that may hold occurrences of `strings` (each ends far enough past
// its last possible start for an occurrence, and the byte after it, to be inside it).
// `reached` (may be empty) is told the source offset read so far. False when the bytes
// cannot be read or `stop` turns true.
// From `splitBytes` of text on (and with two cores), two threads share the reading.
bool FindSearchStretches(const DisplaySource& source, const RowIndex& index, const std::vector<std::string_view>& strings,
                         bool colourTags, SearchStretches& out, const std::atomic<bool>* stop = nullptr,
                         const std::function<void(std::int64_t)>& reached = {},
                         std::int64_t splitBytes = kSearchSplitBytes);

// Whether none of `strings` occurs in the text `source` shows as it is, told with no row cut
// but around the few places where one could: the bytes are read once, at memory speed, for
// those places. The reading stops at a string found as it is, at too many places, at a
// control byte in `refusing` (bits 1 << byte), or at a stop (options.Stop). False too when
// one may occur, or the bytes cannot tell (converted text, strings left to the whole search)
// or cannot be read. From `splitBytes` of text on (and with two cores), two threads share
// the reading.
bool OccursNowhere(const DisplaySource& source, const TextModelOptions& options, const search::StringSearchState& strings,
                   std::uint32_t refusing = 0, std::int64_t splitBytes = kSearchSplitBytes);

// FindSearchStretches read ahead, beside the row scan (IndexDocument's `alsoLook`), before the
// index exists: the places are kept by where they are in the source, and are turned into the
// stretches of the index once it is complete.
class StretchesAhead {
 public:
  // `source` is where the index is cut from: read from when the scan's later half starts.
  StretchesAhead(const DisplaySource& source, const search::StringSearchState& strings, bool colourTags);
  ~StretchesAhead();
  StretchesAhead(const StretchesAhead&) = delete;
  StretchesAhead& operator=(const StretchesAhead&) = delete;
  // Bytes as the scan shows them (see PartLook).
  void Look(int thread, std::int64_t at, std::span<const std::uint8_t> bytes);
  // What FindSearchStretches gives for the index cut meanwhile; false when the bytes seen do
  // not cover the text (the search reads them itself then).
  bool Stretches(const RowIndex& index, SearchStretches& out) const;
  // Whether it reads for these strings.
  [[nodiscard]] bool For(const search::StringSearchState& strings, bool colourTags) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The string search over the rows of `index`: the runs of every occurrence, as a search of
// the whole visible text marks them, with only the stretches that may hold one cut into
// rows. Nullopt when the text cannot be read or `stop` turned true. `reached` (may be null)
// follows the work done, in visible bytes: reading the bytes is the first half of it, left
// out when the stretches are `known` already (read ahead).
std::optional<std::vector<search::MarkRun>> SearchRows(const DisplaySource& source, const RowIndex& index,
                                                      const TextModelOptions& options,
                                                      const search::StringSearchState& strings,
                                                      const std::atomic<bool>* stop = nullptr,
                                                      std::atomic<std::int64_t>* reached = nullptr,
                                                      std::int64_t splitBytes = kSearchSplitBytes,
                                                      const SearchStretches* known = nullptr);

// The runs of SearchRows after bytes [first, end) of a source shown as it is changed in
// place and `index` was updated from `before` (UpdateRowsAfterEdit): `runs` (the search of
// the text before) kept before the edit and moved by the change of visible bytes after the
// rows meet the old ones again, only the stretch between searched again. Nullopt when the
// stretch cannot be read.
std::optional<std::vector<search::MarkRun>> SearchRowsAfterEdit(const DisplaySource& source, const RowIndex& before,
                                                               const RowIndex& index, std::int64_t first,
                                                               std::int64_t end, const TextModelOptions& options,
                                                               const search::StringSearchState& strings,
                                                               std::span<const search::MarkRun> runs);

}  // namespace tyld::ascii
