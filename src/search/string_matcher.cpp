#include "search/string_matcher.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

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
    SweepDecided();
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
      // A last byte that cannot lead ends a character wherever the rows start.
      if (whole && IsLeadByte(static_cast<std::uint8_t>(p.text.back()))) {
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
  SweepDecided();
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

void StringMatcher::AddRun(std::int64_t first, std::int64_t end, std::uint8_t bits) {
  if (!runs_.empty() && runs_.back().end == first && runs_.back().bits == bits) {
    runs_.back().end = end;
  } else {
    runs_.push_back({first, end, bits});
  }
}

void StringMatcher::SweepDecided() {
  std::int64_t decided = INT64_MAX;
  for (const auto& p : patterns_) decided = std::min(decided, p.scanFrom);
  SweepTo(decided);
}

void StringMatcher::SweepTo(std::int64_t limit) {
  const std::size_t n = patterns_.size();
  if (n == 1) {  // one string needs no sweep: its occurrences never overlap
    Pattern& p = patterns_[0];
    for (const std::int64_t first : p.found) AddRun(first, first + static_cast<std::int64_t>(p.text.size()), p.bit);
    p.found.clear();
    return;
  }
  constexpr std::int64_t kNone = INT64_MAX;
  std::array<std::size_t, kStringSearchEntries> next{};
  std::array<std::int64_t, kStringSearchEntries> event{};  // the next start or end of each string
  event.fill(kNone);
  std::uint8_t current = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Pattern& p = patterns_[i];
    if (p.found.empty()) continue;
    const bool inside = (inside_ & (1u << i)) != 0;
    event[i] = p.found[0] + (inside ? static_cast<std::int64_t>(p.text.size()) : 0);
    if (inside) current |= p.bit;
  }
  for (;;) {
    if (inside_ == 0) {
      // The usual case: the earliest occurrence ends before any other starts, and it is
      // a run of its own.
      std::size_t first = 0;
      for (std::size_t i = 1; i < n; ++i) first = event[i] < event[first] ? i : first;
      const std::int64_t start = event[first];
      if (start >= limit) break;
      std::int64_t otherStart = kNone;
      for (std::size_t i = 0; i < n; ++i) otherStart = i == first ? otherStart : std::min(otherStart, event[i]);
      const std::int64_t end = start + static_cast<std::int64_t>(patterns_[first].text.size());
      if (end <= otherStart && end <= limit) {
        AddRun(start, end, patterns_[first].bit);
        const auto& found = patterns_[first].found;
        event[first] = ++next[first] < found.size() ? found[next[first]] : kNone;
        sweptTo_ = end;
        continue;
      }
    }
    const std::int64_t now = *std::min_element(event.begin(), event.end());
    if (now >= limit) break;
    if (current != 0 && sweptTo_ < now) AddRun(sweptTo_, now, current);
    // Ends first: a string's next occurrence may start where its last one ended.
    for (std::size_t i = 0; i < n; ++i) {
      if (event[i] != now || (inside_ & (1u << i)) == 0) continue;
      inside_ &= ~(1u << i);
      const auto& found = patterns_[i].found;
      event[i] = ++next[i] < found.size() ? found[next[i]] : kNone;
    }
    current = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (event[i] == now && (inside_ & (1u << i)) == 0) {
        inside_ |= 1u << i;
        event[i] = now + static_cast<std::int64_t>(patterns_[i].text.size());
      }
      if ((inside_ & (1u << i)) != 0) current |= patterns_[i].bit;
    }
    sweptTo_ = now;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto& found = patterns_[i].found;
    found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(next[i]));
  }
}

std::vector<MarkRun> StringMatcher::Finish() {
  if (started_) ScanWindow(end_, true);
  SweepTo(INT64_MAX);
  started_ = false;
  window_.size = 0;
  inside_ = 0;
  sweptTo_ = 0;
  return std::exchange(runs_, {});
}

}  // namespace tyld::search
