#include "search/string_matcher.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/codepage.h"

#include "search/colour_index.h"

namespace tyld::search {
namespace {

using platform::codepage::IsLeadByte;

std::span<const std::uint8_t> BytesOf(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Where characters start inside one piece of the text. Characters are read from each row
// start; a lead byte takes the next byte unless a row starts there.
class PieceChars {
 public:
  PieceChars(std::int64_t first, std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rowStarts,
             bool startsChar)
      : first_(first), bytes_(bytes), rows_(rowStarts), startsChar_(startsChar) {}

  // Whether a character starts at `at` (inside the piece). `known` is a character start
  // at or before `at`, and `row` the index of a row start at or before `at` (or 0): both
  // spare a walk back, so calls with rising offsets cost about one pass over the piece.
  // A row may be very long; the walk back still stops at the first byte that cannot be
  // a lead byte, since a character always starts after it.
  bool StartsChar(std::int64_t at, std::int64_t known, std::size_t& row) const {
    while (row < rows_.size() && rows_[row] <= at) ++row;
    std::int64_t from = first_ + (startsChar_ ? 0 : 1);  // the first known start
    if (row > 0) {
      if (rows_[row - 1] == at) return true;
      from = std::max(from, rows_[row - 1]);
    }
    if (at == first_) return startsChar_;
    from = std::max(from, known);
    // Every byte in [i + 1, at) can be a lead byte and a character starts at i + 1: they
    // pair up from there.
    std::int64_t i = at - 1;
    while (i >= from && IsLeadByte(bytes_[static_cast<std::size_t>(i - first_)])) --i;
    return ((at - 1 - i) & 1) == 0;
  }

 private:
  std::int64_t first_;
  std::span<const std::uint8_t> bytes_;
  std::span<const std::int64_t> rows_;
  bool startsChar_;
};

// Runs with constant bits from each string's occurrences (sorted, never overlapping within
// one string; strings may share a colour). A sweep over the occurrences' starts and ends.
std::vector<MarkRun> MergeOccurrences(std::span<const std::vector<std::int64_t>> found,
                                      std::span<const std::int64_t> lengths, std::span<const std::uint8_t> bits) {
  constexpr std::int64_t kNone = INT64_MAX;
  const std::size_t n = found.size();
  std::array<std::size_t, kStringSearchEntries> next{};
  std::array<std::int64_t, kStringSearchEntries> event{};  // the next start or end of each string
  event.fill(kNone);
  std::size_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!found[i].empty()) event[i] = found[i][0];
    total += found[i].size();
  }
  std::vector<MarkRun> runs;
  runs.reserve(total);
  if (n == 1) {  // the common case needs no sweep
    for (const std::int64_t first : found[0]) {
      if (!runs.empty() && runs.back().end == first) {
        runs.back().end = first + lengths[0];
      } else {
        runs.push_back({first, first + lengths[0], bits[0]});
      }
    }
    return runs;
  }
  unsigned inside = 0;  // the strings inside an occurrence
  std::uint8_t current = 0;
  std::int64_t at = 0;
  for (;;) {
    const std::int64_t now = *std::min_element(event.begin(), event.end());
    if (now == kNone) break;
    if (current != 0 && at < now) {
      if (!runs.empty() && runs.back().end == at && runs.back().bits == current) {
        runs.back().end = now;
      } else {
        runs.push_back({at, now, current});
      }
    }
    // Ends first: a string's next occurrence may start where its last one ended.
    for (std::size_t i = 0; i < n; ++i) {
      if (event[i] != now || (inside & (1u << i)) == 0) continue;
      inside &= ~(1u << i);
      event[i] = ++next[i] < found[i].size() ? found[i][next[i]] : kNone;
    }
    current = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (event[i] == now && (inside & (1u << i)) == 0) {
        inside |= 1u << i;
        event[i] = now + lengths[i];
      }
      if ((inside & (1u << i)) != 0) current |= bits[i];
    }
    at = now;
  }
  return runs;
}

}  // namespace

StringMatcher::StringMatcher(const StringSearchState& state) {
  for (int i = 0; i < kStringSearchEntries; ++i) {
    const std::uint8_t bit = HighlightBit(state.SearchColour[static_cast<std::size_t>(i)]);
    const std::string_view text = state.Text(i);
    if (bit == 0 || text.empty()) continue;
    patterns_.push_back({std::string(text), bit, ByteFinder(BytesOf(text)), 0, {}});
    longest_ = std::max(longest_, text.size());
  }
}

bool StringMatcher::Feed(std::int64_t first, std::span<const std::uint8_t> bytes,
                         std::span<const std::int64_t> rowStarts) {
  if (!started_) {
    started_ = true;
    end_ = first;
    window_.first = first;
    window_.size = 0;
    for (auto& p : patterns_) p.scanFrom = first;
  }
  if (first != end_) return false;
  if (bytes.empty()) return true;
  end_ = first + static_cast<std::int64_t>(bytes.size());
  if (patterns_.empty()) return true;

  // The piece's first bytes join the window, so that occurrences running in from the
  // bytes before are found there.
  const std::size_t head = std::min(bytes.size(), longest_);
  const std::size_t pieceAt = window_.size;
  std::size_t row = 0;
  for (std::size_t k = 0; k < head; ++k) {
    const std::int64_t at = first + static_cast<std::int64_t>(k);
    while (row < rowStarts.size() && rowStarts[row] < at) ++row;
    const std::size_t w = window_.size;
    const bool startsRow = row < rowStarts.size() && rowStarts[row] == at;
    window_.bytes[w] = bytes[k];
    window_.charStart[w] = w == 0 || startsRow || !(window_.charStart[w - 1] && IsLeadByte(window_.bytes[w - 1]));
    ++window_.size;
  }
  const bool pieceStartsChar = window_.charStart[pieceAt];

  if (bytes.size() <= longest_) {
    ScanWindow(end_, false);
    const std::size_t drop = window_.size > longest_ ? window_.size - longest_ : 0;
    std::memmove(window_.bytes.data(), window_.bytes.data() + drop, window_.size - drop);
    std::copy(window_.charStart.begin() + static_cast<std::ptrdiff_t>(drop),
              window_.charStart.begin() + static_cast<std::ptrdiff_t>(window_.size), window_.charStart.begin());
    window_.size -= drop;
    window_.first += static_cast<std::int64_t>(drop);
    return true;
  }
  ScanWindow(first, false);

  // Occurrences inside the piece whose next byte is in it too (that byte tells whether
  // the occurrence ends on a whole character); the last ones wait for the next piece.
  const PieceChars chars(first, bytes, rowStarts, pieceStartsChar);
  const auto searched = bytes.first(bytes.size() - 1);
  for (auto& p : patterns_) {
    const auto length = static_cast<std::int64_t>(p.text.size());
    std::int64_t known = first + (pieceStartsChar ? 0 : 1);
    std::size_t startRow = 0;
    auto from = static_cast<std::size_t>(std::max(p.scanFrom, first) - first);
    for (std::size_t k = p.finder.Find(searched, from); k != ByteFinder::npos; k = p.finder.Find(searched, from)) {
      const std::int64_t at = first + static_cast<std::int64_t>(k);
      bool whole = chars.StartsChar(at, known, startRow);
      known = whole ? at : at + 1;
      if (whole) {
        std::size_t endRow = startRow;
        whole = chars.StartsChar(at + length, known, endRow);
      }
      if (whole) {
        p.found.push_back(at);
        from = k + p.text.size();
        known = at + length;
      } else {
        from = k + 1;  // half a character: no occurrence
      }
    }
    p.scanFrom = std::max(first + static_cast<std::int64_t>(from), end_ - length);
  }
  std::size_t tailRow = 0;
  const bool tailStartsChar = chars.StartsChar(end_ - static_cast<std::int64_t>(longest_), INT64_MIN, tailRow);
  KeepTail(bytes, rowStarts, tailStartsChar);
  return true;
}

void StringMatcher::ScanWindow(std::int64_t startLimit, bool textEnds) {
  const std::int64_t windowEnd = window_.first + static_cast<std::int64_t>(window_.size);
  for (auto& p : patterns_) {
    const auto length = static_cast<std::int64_t>(p.text.size());
    std::int64_t at = std::max(p.scanFrom, window_.first);
    while (at < startLimit && (at + length < windowEnd || (textEnds && at + length == windowEnd))) {
      const auto k = static_cast<std::size_t>(at - window_.first);
      const auto after = k + p.text.size();
      if (window_.charStart[k] && std::memcmp(window_.bytes.data() + k, p.text.data(), p.text.size()) == 0 &&
          (after == window_.size || window_.charStart[after])) {
        p.found.push_back(at);
        at += length;
      } else {
        ++at;
      }
    }
    p.scanFrom = at;
  }
}

void StringMatcher::KeepTail(std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rowStarts,
                             bool startsChar) {
  const std::size_t from = bytes.size() - longest_;
  const std::int64_t at = end_ - static_cast<std::int64_t>(longest_);
  std::size_t row = 0;
  window_.first = at;
  window_.size = longest_;
  window_.charStart[0] = startsChar;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), longest_, window_.bytes.begin());
  for (std::size_t k = 1; k < longest_; ++k) {
    while (row < rowStarts.size() && rowStarts[row] < at + static_cast<std::int64_t>(k)) ++row;
    const bool startsRow = row < rowStarts.size() && rowStarts[row] == at + static_cast<std::int64_t>(k);
    window_.charStart[k] = startsRow || !(window_.charStart[k - 1] && IsLeadByte(window_.bytes[k - 1]));
  }
}

std::vector<MarkRun> StringMatcher::Finish() {
  if (started_) ScanWindow(end_, true);
  std::vector<std::vector<std::int64_t>> found;
  std::vector<std::int64_t> lengths;
  std::vector<std::uint8_t> bits;
  for (auto& p : patterns_) {
    found.push_back(std::move(p.found));
    p.found.clear();
    lengths.push_back(static_cast<std::int64_t>(p.text.size()));
    bits.push_back(p.bit);
  }
  started_ = false;
  window_.size = 0;
  return MergeOccurrences(found, lengths, bits);
}

}  // namespace tyld::search
