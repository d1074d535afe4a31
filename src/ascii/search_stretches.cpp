#include "ascii/search_stretches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "ascii/row_scan.h"
#include "ascii/side_by_side.h"
#include "platform/codepage.h"
#include "search/byte_finder.h"
#include "search/string_matcher.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tyld::ascii {
namespace {

// The bytes that end a line; the row cut drops them from the visible text.
bool EndsLine(std::uint8_t b) { return b == 0x0A || b == 0x0D || b == 0x1A; }

// A control byte's bit in a set of them (0 for any other byte).
std::uint32_t ControlBit(std::uint8_t b) { return (std::uint32_t{1} << (b & 0x1F)) & (0U - static_cast<std::uint32_t>(b < 0x20)); }

// The places where the visible text may differ from the bytes in a way a search must look
// at: a line end after a byte that may end the start of a string (an occurrence may run on
// over it), a TAB whose spaces may be in a string, a "<" when colour tags are read.
struct SpecialBytes {
  std::array<bool, 256> endsPrefix{};  // the byte ends a proper start of a string
  bool tabs = false;                   // a string holds a space
  bool tags = false;
  // What a run of spaces (a TAB's, maybe) may have beside it in an occurrence.
  std::array<bool, 256> beforeSpace{};  // bytes before a space run in a string
  std::array<bool, 256> afterSpace{};   // bytes after one
  bool spaceOpens = false;              // a string starts with a space
  bool spaceCloses = false;             // a string ends with one

  // The above by kind of place (a bit each): what a byte may be, what may stand before it
  // and after it.
  enum : std::uint8_t { kLineEnd = 1, kTab = 2, kTag = 4 };
  std::array<std::uint8_t, 256> kind{};
  std::array<std::uint8_t, 256> before{};
  std::array<std::uint8_t, 256> after{};
  void Tabulate() {
    for (int i = 0; i < 256; ++i) {
      const auto b = static_cast<std::uint8_t>(i);
      // Beside a TAB: a byte that is no plain text (a control byte, a tag) leaves it open.
      const bool plain = b >= 0x20 && !(tags && b == '<');
      kind[b] = static_cast<std::uint8_t>((EndsLine(b) ? kLineEnd : 0) | (tabs && b == '\t' ? kTab : 0) |
                                          (tags && b == '<' ? kTag : 0));
      before[b] = static_cast<std::uint8_t>((endsPrefix[b] && !EndsLine(b) ? kLineEnd : 0) |
                                            (spaceOpens || !plain || beforeSpace[b] ? kTab : 0) | kTag);
      after[b] = static_cast<std::uint8_t>(kLineEnd | (spaceCloses || !plain || afterSpace[b] ? kTab : 0) | kTag);
    }
  }
};

// Calls `at(i)` for each place i in [from, to) that may be such a place: each line end after
// a byte that ends the start of a string, each TAB when a string holds a space (the bytes
// beside it may stand beside a space in one, where it is not at the end of [from, to)), each
// tag; from > 0. Each control byte in [from, to) sets its bit (1 << byte) in `controls`.
template <class At>
void ForEachSpecial(const std::uint8_t* d, std::size_t from, std::size_t to, const SpecialBytes& special,
                    std::uint32_t& controls, At&& at) {
  // One look-up each, with no branch: line ends and TABs are many, and few are such places.
  const auto wanted = [&](std::size_t i) {
    controls |= ControlBit(d[i]);
    return (special.kind[d[i]] & special.before[d[i - 1]]) != 0;
  };
  const auto wantedInside = [&](std::size_t i) {
    controls |= ControlBit(d[i]);
    return (special.kind[d[i]] & special.before[d[i - 1]] & special.after[d[i + 1]]) != 0;
  };
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time, four at once: the control bytes (min(b, 0x1F) == b) and the
  // tags' "<" are few, and each is looked at alone.
  const __m128i limit = _mm_set1_epi8(0x1F);
  const __m128i tag = _mm_set1_epi8(special.tags ? '<' : '\n');
  const auto marks = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v), _mm_cmpeq_epi8(v, tag));
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)));
  };
  // The byte after the last one looked at is at hand.
  for (; i + 64 < to; i += 64) {
    for (std::uint64_t m = marks(i) | marks(i + 16) << 16 | marks(i + 32) << 32 | marks(i + 48) << 48; m != 0; m &= m - 1) {
      const std::size_t k = i + static_cast<std::size_t>(std::countr_zero(m));
      if (wantedInside(k)) at(k);
    }
  }
#endif
  for (; i + 1 < to; ++i)
    if (wantedInside(i)) at(i);
  for (; i < to; ++i)
    if (wanted(i)) at(i);
}

class StretchFinder {
  // How far the look at a place reaches, but for rare runs of line ends (left open where
  // they run past the bytes at hand): behind it, a string's start and a run of bytes that can
  // lead pairs (MayStartChar); after it, the rest of a string.
  static constexpr std::size_t kLookBehind = 128;
  static constexpr std::size_t kLookAhead = 256;

 public:
  StretchFinder(const RowIndex& index, const std::vector<std::string_view>& strings, bool tags)
      : index_(index),
        points_(index.checkpoints),
        flags_(index.checkpoints.size(), 0),
        lookedTo_(points_.empty() ? 0 : points_.front().source) {
    special_.tags = tags;
    for (const std::string_view s : strings) {
      if (s.empty()) continue;
      // Those bytes never reach the visible text as they are: leave such strings to the
      // whole search.
      if (std::any_of(s.begin(), s.end(), [](char c) { return EndsLine(static_cast<std::uint8_t>(c)) || c == '\t'; }))
        usable_ = false;
      strings_.emplace_back(s);
      finders_.emplace_back(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
      longest_ = std::max(longest_, s.size());
      special_.tabs = special_.tabs || s.find(' ') != std::string_view::npos;
      for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] != ' ') continue;
        if (k == 0) special_.spaceOpens = true;
        else if (s[k - 1] != ' ') special_.beforeSpace[static_cast<std::uint8_t>(s[k - 1])] = true;
        if (k + 1 == s.size()) special_.spaceCloses = true;
        else if (s[k + 1] != ' ') special_.afterSpace[static_cast<std::uint8_t>(s[k + 1])] = true;
      }
      for (std::size_t k = 0; k + 1 < s.size(); ++k) special_.endsPrefix[static_cast<std::uint8_t>(s[k])] = true;
    }
    special_.Tabulate();
  }

  [[nodiscard]] bool Usable() const { return usable_ && !strings_.empty() && !points_.empty(); }

  // Reads the next bytes of the source, after the last ones read: the places in them are looked
  // at with the bytes before them at hand, up to a little before their end (those wait for the
  // bytes after them) unless they are the `last` of what this finder reads. False when they
  // cannot be read.
  bool Read(const DisplaySource& source, std::int64_t at, std::size_t count, bool last) {
    // Kept: what an occurrence running on into the new bytes may start in, the places not yet
    // looked at and what the look behind them reaches.
    const auto waiting = static_cast<std::size_t>(at - lookedTo_);
    const std::size_t keep = std::min(work_.size(), std::max(longest_ - 1, waiting + kLookBehind));
    if (keep > 0) std::memmove(work_.data(), work_.data() + (work_.size() - keep), keep);
    work_.resize(keep + count);
    if (source.ReadShown(at, std::span(work_).subspan(keep)) != static_cast<std::int64_t>(count)) return false;
    const std::int64_t base = at - static_cast<std::int64_t>(keep);
    const auto from = static_cast<std::size_t>(lookedTo_ - base);
    const std::size_t to = last ? work_.size() : std::max(from, work_.size() - std::min(work_.size(), kLookAhead));
    Take(work_, base, from, to);
    lookedTo_ = base + static_cast<std::int64_t>(to);
    return true;
  }

  // Reads source bytes [from, to) a part at a time, after StartAt(from) unless they start the
  // text at `start`, asking `more(at)` after each part (read up to `at`) whether to go on.
  // False when the bytes cannot be read.
  template <class More>
  bool ReadRange(const DisplaySource& source, std::int64_t start, std::int64_t from, std::int64_t to, More&& more) {
    if (from > start && !StartAt(source, from)) return false;
    constexpr auto kReadBytes = static_cast<std::int64_t>(kScanPartBytes);
    for (std::int64_t at = from; at < to;) {
      const std::int64_t count = std::min(kReadBytes, to - at);
      if (!Read(source, at, static_cast<std::size_t>(count), at + count == to)) return false;
      at += count;
      if (!more(at)) break;
    }
    return true;
  }

  [[nodiscard]] bool AnyMarked() const { return marked_ > 0; }
  // Each place from now on goes into `places` too (by source offset, in the order found).
  void KeepPlaces(std::vector<std::int64_t>* places) { places_ = places; }
  // A string was found as it is in the bytes (not only a place where one may be).
  [[nodiscard]] bool FoundAsItIs() const { return foundAsItIs_; }
  // The control bytes among those whose places were looked at, a bit each (1 << byte).
  [[nodiscard]] std::uint32_t ControlsSeen() const { return controls_; }

  // Takes the next bytes of the source, read elsewhere from `at` on (after the last ones,
  // or where StartAt started). They are looked at where they are: only their first bytes go
  // into work_, behind those kept from before, for what runs over from there; the bytes the
  // look behind or ahead of a place does not reach leave it open, as at any end of the bytes
  // at hand, so that seam is looked at for places well before its end.
  void Feed(std::int64_t at, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSeam = 512;
    constexpr std::size_t kSeamPlaces = 256;  // past a walk back over a string and a character run
    const std::size_t keep = std::min(work_.size(), longest_ - 1);
    if (keep > 0) std::memmove(work_.data(), work_.data() + (work_.size() - keep), keep);
    const std::size_t seam = std::min(bytes.size(), kSeam);
    work_.resize(keep + seam);
    if (seam > 0) std::memcpy(work_.data() + keep, bytes.data(), seam);
    const bool whole = seam == bytes.size();
    Take(work_, at - static_cast<std::int64_t>(keep), keep, whole ? work_.size() : keep + kSeamPlaces);
    if (whole) return;
    Take(bytes, at, kSeamPlaces, bytes.size());
    work_.assign(bytes.end() - static_cast<std::ptrdiff_t>(std::min(bytes.size(), longest_ - 1)), bytes.end());
  }

  // Marks every stretch that overlaps one `other` marked: `other` read the same source over
  // other checkpoints (ending at `end`).
  void MarkFrom(const StretchFinder& other, std::int64_t end) {
    const auto& theirs = other.points_;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      if (other.flags_[i] == 0) continue;
      const std::int64_t last = (i + 1 < theirs.size() ? theirs[i + 1].source : end) - 1;
      for (std::size_t seg = SegmentOf(theirs[i].source), to = SegmentOf(last); seg <= to; ++seg) {
        if (flags_[seg] == 0) ++marked_;
        flags_[seg] |= other.flags_[i];
      }
    }
  }

  // The bytes `w`, from source offset `base`: occurrences anywhere in them, and the places
  // in [fresh, placesEnd) (those before were looked at before).
  void Take(std::span<const std::uint8_t> w, std::int64_t base, std::size_t fresh, std::size_t placesEnd) {
    view_ = w;
    for (std::size_t s = 0; s < strings_.size(); ++s) {
      std::size_t from = 0;
      for (std::size_t k = finders_[s].Find(w, from); k != search::ByteFinder::npos; k = finders_[s].Find(w, from)) {
        if (!MayStartChar(k)) {
          from = k + 1;
          continue;
        }
        foundAsItIs_ = true;
        const std::size_t seg = Flag(base + static_cast<std::int64_t>(k), 1);
        // One find marks its stretch: go on after it.
        const std::int64_t next = seg + 1 < points_.size() ? points_[seg + 1].source : INT64_MAX;
        if (next - base >= static_cast<std::int64_t>(w.size())) break;
        from = std::max(k + 1, static_cast<std::size_t>(next - base));
      }
    }
    const std::uint8_t* d = w.data();
    // (A line end needs the byte before it: the first byte at hand is looked at alone.)
    if (fresh == 0 && !w.empty()) {
      controls_ |= ControlBit(d[0]);
      if ((d[0] == '\t' && special_.tabs) || (d[0] == '<' && special_.tags)) Flag(base, 2);
    }
    ForEachSpecial(d, std::max<std::size_t>(fresh, 1), placesEnd, special_, controls_, [&](std::size_t i) {
      if (EndsLine(d[i])) FlagSplits(base, i);
      else if (d[i] != '\t' || TabMayJoin(i)) Flag(base + static_cast<std::int64_t>(i), 2);
    });
  }

  // Starts reading at `at` (a checkpoint's source offset), with the bytes before it that an
  // occurrence running over it may start in; false when they cannot be read.
  bool StartAt(const DisplaySource& source, std::int64_t at) {
    startSegment_ = SegmentOf(at);
    lookedTo_ = at;
    const std::int64_t from =
        std::max(source.Start(), at - static_cast<std::int64_t>(std::max(longest_ - 1, kLookBehind)));
    work_.resize(static_cast<std::size_t>(at - from));
    return work_.empty() || source.ReadShown(from, work_) == at - from;
  }

  // Most of the text is marked so far: cutting it all at once costs less.
  [[nodiscard]] bool MostlyMarked(std::int64_t readTo) {
    const std::size_t passed = SegmentOf(readTo) + 1 - startSegment_;
    return passed >= 64 && marked_ * 4 > passed * 3;
  }

  // Takes in what another finder over a later stretch of the same text marked.
  void Merge(const StretchFinder& other) {
    for (std::size_t i = 0; i < flags_.size(); ++i) flags_[i] |= other.flags_[i];
  }

  std::vector<CheckpointSpan> Spans() {
    const auto n = points_.size();
    const auto reach = static_cast<std::int64_t>(longest_);
    // A TAB or a tag joins the text before it within an occurrence's length.
    for (std::size_t j = n; j-- > 0;) {
      if ((flags_[j] & 2) == 0) continue;
      for (std::size_t i = j; i-- > 0 && points_[i + 1].visible + reach > points_[j].visible;) flags_[i] |= 1;
    }
    std::vector<CheckpointSpan> spans;
    for (std::size_t i = 0; i < n; ++i) {
      if (flags_[i] == 0) continue;
      // Past the last possible start: an occurrence's length and the byte that says whether
      // it ends on a whole character.
      std::size_t end = i + 1;
      if (end < n) {
        const std::int64_t need = points_[i + 1].visible + reach + 1;
        while (end < n && points_[end].visible < need) ++end;
      }
      if (!spans.empty() && i <= spans.back().end) spans.back().end = std::max(spans.back().end, end);
      else spans.push_back({i, end});
    }
    return spans;
  }

 private:
  // The stretch holding source offset `at`, marked.
  std::size_t Flag(std::int64_t at, std::uint8_t how) {
    if (places_ != nullptr) places_->push_back(at);
    const std::size_t seg = SegmentOf(at);
    if (flags_[seg] == 0) ++marked_;
    flags_[seg] |= how;
    return seg;
  }

  // The line ending at `end` in the bytes at hand ends with the start of a string: an
  // occurrence may run on over the line end (and empty lines) if the text after it goes on
  // with the rest.
  void FlagSplits(std::int64_t base, std::size_t end) {
    const std::uint8_t* d = view_.data();
    for (const std::string& s : strings_) {
      for (std::size_t k = std::min(s.size() - 1, end); k >= 1; --k) {
        if (static_cast<std::uint8_t>(s[k - 1]) == d[end - 1] && std::memcmp(d + end - k, s.data(), k) == 0 &&
            MayStartChar(end - k) && RestMayFollow(s, k, end))
          Flag(base + static_cast<std::int64_t>(end - k), 1);
      }
    }
  }

  // Whether the spaces of the TAB at view_[at] may be in an occurrence: the visible bytes
  // beside the TAB (line ends left out) may stand beside a space in a string, or are no plain
  // text (another TAB, a tag, the end of the bytes at hand).
  [[nodiscard]] bool TabMayJoin(std::size_t at) const {
    const std::uint8_t* d = view_.data();
    const std::size_t n = view_.size();
    const auto plain = [&](std::size_t i) { return d[i] >= 0x20 && !(special_.tags && d[i] == '<'); };
    std::size_t b = at;
    while (b > 0 && EndsLine(d[b - 1])) --b;
    std::size_t a = at + 1;
    while (a < n && EndsLine(d[a])) ++a;
    const bool before = special_.spaceOpens || b == 0 || !plain(b - 1) || special_.beforeSpace[d[b - 1]];
    const bool after = special_.spaceCloses || a == n || !plain(a) || special_.afterSpace[d[a]];
    return before && after;
  }

  // Whether the visible text after the line end at `at` may go on with s[k..]: the bytes up
  // to there, line ends left out; a TAB where the rest goes on with a space, a tag, or the
  // end of the bytes at hand leave it open.
  [[nodiscard]] bool RestMayFollow(const std::string& s, std::size_t k, std::size_t at) const {
    const std::uint8_t* d = view_.data();
    const std::size_t n = view_.size();
    for (std::size_t i = at; k < s.size(); ++i) {
      if (i == n) return true;
      if (EndsLine(d[i])) continue;
      if (d[i] == '\t') return s[k] == ' ';  // its spaces: the rest is left open at a space only
      if (d[i] == '<' && special_.tags) return true;
      if (d[i] != static_cast<std::uint8_t>(s[k])) return false;
      ++k;
    }
    return true;
  }

  // Whether a character may start at view_[at] in the visible text. A byte that cannot lead
  // a pair always ends a character, a line end too, and a run of bytes that can lead pairs
  // up from its start (each of them can trail as well), the rows of the line being cut on
  // whole characters. Left open: a run reaching back past the bytes at hand or longer than
  // the walk back allows (text of kanji only), and a byte that cannot trail after an odd
  // run (a row may start there).
  [[nodiscard]] bool MayStartChar(std::size_t at) const {
    namespace cp = platform::codepage;
    constexpr std::size_t kWalkBack = 64;
    const std::size_t stop = at > kWalkBack ? at - kWalkBack : 0;
    std::size_t i = at;
    while (i > stop && cp::IsLeadByte(view_[i - 1])) --i;
    return i == stop || ((at - i) & 1) == 0 || !cp::IsTrailByte(view_[at]);
  }

  std::size_t SegmentOf(std::int64_t at) {
    if (at >= points_[cached_].source && (cached_ + 1 == points_.size() || at < points_[cached_ + 1].source))
      return cached_;
    cached_ = static_cast<std::size_t>(index_.CheckpointOfSource(at) - points_.data());
    return cached_;
  }

  const RowIndex& index_;
  const std::vector<RowCheckpoint>& points_;
  bool usable_ = true;
  std::vector<std::string> strings_;
  std::vector<search::ByteFinder> finders_;
  std::size_t longest_ = 0;
  SpecialBytes special_;
  std::vector<std::uint8_t> flags_;     // per stretch: 1 a possible start, 2 a TAB or tag
  std::size_t marked_ = 0;
  std::size_t startSegment_ = 0;
  std::size_t cached_ = 0;
  std::vector<std::uint8_t> work_;  // bytes kept from before, then the bytes read last
  std::int64_t lookedTo_ = 0;       // source offset: the places before it were looked at (Read)
  std::vector<std::int64_t>* places_ = nullptr;
  bool foundAsItIs_ = false;
  std::uint32_t controls_ = 0;
  std::span<const std::uint8_t> view_;  // the bytes Take looks at
};

}  // namespace

namespace {

// The checkpoint that halves source bytes [from, to) (one strictly inside them), or 0 when
// there is none.
std::size_t Halving(const std::vector<RowCheckpoint>& points, std::int64_t from, std::int64_t to) {
  const std::int64_t middle = from + (to - from) / 2;
  const auto it = std::partition_point(points.begin(), points.end(),
                                       [middle](const RowCheckpoint& c) { return c.source < middle; });
  if (it == points.end() || it->source <= from || it->source >= to) return 0;
  return static_cast<std::size_t>(it - points.begin());
}

}  // namespace

bool FindSearchStretches(const DisplaySource& source, const RowIndex& index, const std::vector<std::string_view>& strings,
                         bool colourTags, SearchStretches& out, const std::atomic<bool>* stop,
                         const std::function<void(std::int64_t)>& reached, std::int64_t splitBytes) {
  out = SearchStretches();
  // Converted text is not its bytes; an index still being built has no stretches to skip.
  if (!source.AnyStart() || !index.complete || !index.wasText || index.totalRows == 0) return true;
  const std::int64_t start = index.checkpoints.front().source;
  // A long text is read in two halves side by side, split at a checkpoint.
  const std::size_t split =
      source.End() - start >= splitBytes && TwoThreads() ? Halving(index.checkpoints, start, source.End()) : 0;
  const std::int64_t middle = split != 0 ? index.checkpoints[split].source : source.End();
  std::atomic<std::int64_t> done{0};
  std::atomic<bool> mostly{false};
  const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  // Reads [from, to); false when the bytes cannot be read or a stop came.
  const auto read = [&](StretchFinder& finder, std::int64_t from, std::int64_t to) {
    std::int64_t before = from;
    const bool read = finder.ReadRange(source, start, from, to, [&](std::int64_t at) {
      const std::int64_t all = done.fetch_add(at - before, std::memory_order_relaxed) + (at - before);
      before = at;
      if (reached) reached(start + all);
      if (finder.MostlyMarked(at)) mostly.store(true, std::memory_order_relaxed);
      return !mostly.load(std::memory_order_relaxed) && !stopped();
    });
    return read && !stopped();
  };
  StretchFinder first(index, strings, colourTags);
  if (!first.Usable()) return true;
  bool firstRead = true;
  bool secondRead = true;
  std::optional<StretchFinder> second;
  if (split != 0) second.emplace(index, strings, colourTags);
  SideBySide(
      split != 0, [&] { firstRead = read(first, start, middle); },
      [&] {
        if (second) secondRead = read(*second, middle, source.End());
      });
  if (!firstRead || !secondRead) return false;
  if (mostly.load()) return true;
  if (second) first.Merge(*second);
  out.whole = false;
  out.spans = first.Spans();
  return true;
}

namespace {

// Whether no string occurs in the lines around `places` (source offsets of a text shown as it
// is, its colour tags not read): the lines from far enough before each place for an
// occurrence that takes it in to start in them, to far enough after it for one to end, cut
// into rows as a text of their own (a line's rows never depend on the lines before it) and
// searched. False when one does, or the lines are longer than is looked for or unreadable.
bool NoneAround(const DisplaySource& source, const TextModelOptions& options, const search::StringSearchState& strings,
                std::vector<std::int64_t> places) {
  constexpr std::int64_t kLineReach = std::int64_t{8} << 10;  // a line start or end farther away: unknown
  search::StringMatcher matcher(strings);
  std::int64_t longest = 0;
  for (const std::string_view s : matcher.Strings()) longest = std::max(longest, static_cast<std::int64_t>(s.size()));
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  // The lines around each place, joined where they overlap.
  std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
  std::vector<std::uint8_t> w;
  for (const std::int64_t place : places) {
    const std::int64_t from = std::max(source.Start(), place - kLineReach);
    const std::int64_t to = std::min(source.End(), place + kLineReach);
    w.resize(static_cast<std::size_t>(to - from));
    if (source.ReadShown(from, w) != to - from) return false;
    const auto at = static_cast<std::size_t>(place - from);
    // Back over as many bytes as a string holds (each shows at least one byte, but line
    // ends), then to the start of that line.
    std::size_t i = at;
    for (std::int64_t shown = 0; i > 0 && shown < longest;) shown += EndsLine(w[--i]) ? 0 : 1;
    while (i > 0 && !EndsLine(w[i - 1])) --i;
    if (i == 0 && from > source.Start()) return false;
    const std::int64_t first = from + static_cast<std::int64_t>(i);
    // On over a string's length and the byte after it, then to the end of that line.
    std::size_t j = at;
    for (std::int64_t shown = 0; j < w.size() && shown <= longest; ++j) shown += EndsLine(w[j]) ? 0 : 1;
    while (j < w.size() && !EndsLine(w[j])) ++j;
    if (j == w.size() && to < source.End()) return false;
    const std::int64_t end = from + static_cast<std::int64_t>(j);
    if (!stretches.empty() && first <= stretches.back().second) stretches.back().second = std::max(stretches.back().second, end);
    else stretches.emplace_back(first, end);
  }
  TextModelOptions cut = options;
  cut.Stop = nullptr;
  for (const auto& [first, end] : stretches) {
    std::string text(static_cast<std::size_t>(end - first), '\0');
    if (source.ReadShown(first, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}) != end - first) return false;
    const DisplaySource lines = DisplaySource::OfText(std::move(text));
    const RowIndex index = ScanRows(lines, cut);
    if (!index.complete) return false;
    const bool read = StreamVisibleText(lines, index, cut, [&](std::int64_t at, std::span<const std::uint8_t> bytes,
                                                               std::span<const std::int64_t> rowStarts) {
      return matcher.Feed(at, bytes, rowStarts);
    });
    if (!read || !matcher.Finish().empty()) return false;
  }
  return true;
}

}  // namespace

bool OccursNowhere(const DisplaySource& source, const TextModelOptions& options, const search::StringSearchState& strings,
                   std::uint32_t refusing, std::int64_t splitBytes) {
  if (!source.AnyStart() || source.End() <= source.Start()) return false;
  const search::StringMatcher matcher(strings);  // what `texts` views
  const std::vector<std::string_view> texts = matcher.Strings();
  // With colour tags read, the lines around a place do not tell: any place may be one.
  const bool tags = options.ColourTagMode == 1;
  // More places than this in a half: an occurrence is likely, and the rows are cut anyway.
  constexpr std::size_t kMostPlaces = 2048;
  // One stretch: a finder's marks say whether it found a place at all.
  RowIndex whole;
  whole.checkpoints.push_back({source.Start(), 0, 0, 0});
  const std::int64_t start = source.Start();
  const std::int64_t middle =
      source.End() - start >= splitBytes && TwoThreads() ? start + (source.End() - start) / 2 : source.End();
  std::atomic<bool> maybe{false};  // a string may be there, or a part cannot tell
  std::array<std::vector<std::int64_t>, 2> places;
  const auto read = [&](std::int64_t from, std::int64_t to, std::vector<std::int64_t>& kept) {
    StretchFinder finder(whole, texts, tags);
    finder.KeepPlaces(&kept);
    const bool read = finder.Usable() && finder.ReadRange(source, start, from, to, [&](std::int64_t) {
      const bool stopped = options.Stop != nullptr && options.Stop->load(std::memory_order_relaxed);
      if (stopped || (finder.ControlsSeen() & refusing) != 0 || finder.FoundAsItIs() || (tags && finder.AnyMarked()) ||
          kept.size() > kMostPlaces)
        maybe.store(true, std::memory_order_relaxed);
      return !maybe.load(std::memory_order_relaxed);
    });
    if (!read) maybe.store(true, std::memory_order_relaxed);
  };
  SideBySide(
      middle < source.End(), [&] { read(start, middle, places[0]); },
      [&] {
        if (middle < source.End()) read(middle, source.End(), places[1]);
      });
  if (maybe.load()) return false;
  places[0].insert(places[0].end(), places[1].begin(), places[1].end());
  return places[0].empty() || NoneAround(source, options, strings, std::move(places[0]));
}

// The places are kept per grain of source bytes, a checkpoint each in an index of its own.
struct StretchesAhead::Impl {
  struct Reader {
    std::optional<StretchFinder> finder;
    std::int64_t start = -1;
    std::int64_t upTo = -1;  // bytes before this were taken
    bool broken = false;     // a gap, or bytes that could not be read
  };
  Impl(const DisplaySource& s, const search::StringSearchState& state, bool colourTags)
      : source(s), tags(colourTags) {
    const search::StringMatcher matcher(state);
    for (const std::string_view text : matcher.Strings()) strings.emplace_back(text);
    for (const std::string& text : strings) views.emplace_back(text);
  }
  const DisplaySource& source;
  bool tags;
  std::vector<std::string> strings;
  std::vector<std::string_view> views;
  std::once_flag laidOut;
  RowIndex grains;
  std::array<Reader, 2> readers;
  std::atomic<bool> mostly{false};
};

StretchesAhead::StretchesAhead(const DisplaySource& source, const search::StringSearchState& strings, bool colourTags)
    : impl_(std::make_unique<Impl>(source, strings, colourTags)) {}

StretchesAhead::~StretchesAhead() = default;

bool StretchesAhead::For(const search::StringSearchState& strings, bool colourTags) const {
  const search::StringMatcher matcher(strings);  // what the views below point into
  return colourTags == impl_->tags && matcher.Strings() == impl_->views;
}

void StretchesAhead::Look(int thread, std::int64_t at, std::span<const std::uint8_t> bytes) {
  Impl& a = *impl_;
  const DisplaySource& source = a.source;
  std::call_once(a.laidOut, [&a, &source] {
    // Grains of at least 16 KB, and no more than about 64 Ki of them in all.
    const std::int64_t length = std::max<std::int64_t>(source.End() - source.Start(), 1);
    const auto grain = static_cast<std::int64_t>(
        std::bit_ceil(static_cast<std::uint64_t>(std::max<std::int64_t>(std::int64_t{16} << 10, length >> 16))));
    for (std::int64_t g = source.Start(); g < source.End(); g += grain) a.grains.checkpoints.push_back({g, 0, 0, 0});
  });
  if (thread < 0 || thread > 1) return;
  Impl::Reader& r = a.readers[static_cast<std::size_t>(thread)];
  if (r.broken) return;
  if (!r.finder) {
    r.finder.emplace(a.grains, a.views, a.tags);
    r.start = r.upTo = at;
    if (!r.finder->Usable() || (at > source.Start() && !r.finder->StartAt(source, at))) {
      r.broken = true;
      return;
    }
  }
  if (at != r.upTo) {
    r.broken = true;
    return;
  }
  r.upTo += static_cast<std::int64_t>(bytes.size());
  if (a.mostly.load(std::memory_order_relaxed)) return;
  r.finder->Feed(at, bytes);
  if (r.finder->MostlyMarked(r.upTo)) a.mostly.store(true, std::memory_order_relaxed);
}

bool StretchesAhead::Stretches(const RowIndex& index, SearchStretches& out) const {
  const Impl& a = *impl_;
  const DisplaySource& source = a.source;
  if (!source.AnyStart() || !index.complete || !index.wasText || index.totalRows == 0) return false;
  const Impl::Reader& first = a.readers[0];
  const Impl::Reader& later = a.readers[1];
  const bool laterSeen = later.finder && !later.broken;
  if (!first.finder || first.broken || first.start != source.Start()) return false;
  if (first.upTo < source.End() && !(laterSeen && later.start <= first.upTo && later.upTo >= source.End())) return false;
  out = SearchStretches();
  if (a.mostly.load()) return true;
  StretchFinder stretches(index, a.views, a.tags);
  stretches.MarkFrom(*first.finder, source.End());
  if (laterSeen) stretches.MarkFrom(*later.finder, source.End());
  out.whole = false;
  out.spans = stretches.Spans();
  return true;
}

namespace {

// Rows from checkpoint `first` up to checkpoint `end` searched as a text of their own, and
// the visible bytes [keepFrom, keepTo) where its runs are those of the whole search.
struct SearchJob {
  std::size_t first = 0;
  std::size_t end = 0;
  std::int64_t keepFrom = 0;
  std::int64_t keepTo = INT64_MAX;
};

// The spans to cut as jobs in two groups of about equal source bytes, one per thread. The
// span holding the middle is split at a checkpoint inside it: its first part runs on past
// the split far enough for every occurrence that marks a byte before `keep` (an
// occurrence's length after the split) and keeps its runs before it, the second part keeps
// its runs from there on.
std::array<std::vector<SearchJob>, 2> SearchJobs(const DisplaySource& source, const RowIndex& index,
                                                 const std::vector<CheckpointSpan>& spans, std::int64_t longest,
                                                 std::int64_t splitBytes) {
  const auto& points = index.checkpoints;
  const auto sourceEnd = [&](std::size_t end) { return end < points.size() ? points[end].source : source.End(); };
  std::int64_t total = 0;
  for (const CheckpointSpan& span : spans) total += sourceEnd(span.end) - points[span.first].source;
  std::array<std::vector<SearchJob>, 2> groups;
  std::size_t group = 0;
  const bool share = total >= splitBytes && TwoThreads();
  std::int64_t before = 0;
  for (const CheckpointSpan& span : spans) {
    const std::int64_t bytes = sourceEnd(span.end) - points[span.first].source;
    if (share && group == 0 && before + bytes > total / 2) {
      group = 1;
      const std::int64_t middle = points[span.first].source + (total / 2 - before);
      const auto at = std::partition_point(points.begin() + static_cast<std::ptrdiff_t>(span.first + 1),
                                           points.begin() + static_cast<std::ptrdiff_t>(span.end),
                                           [middle](const RowCheckpoint& c) { return c.source < middle; });
      const auto split = static_cast<std::size_t>(at - points.begin());
      if (split < span.end) {
        const std::int64_t keep = points[split].visible + longest;
        std::size_t runOn = split;
        while (runOn < span.end && points[runOn].visible < keep + longest + 1) ++runOn;
        groups[0].push_back({span.first, runOn, 0, keep});
        groups[1].push_back({split, span.end, keep, INT64_MAX});
        before += bytes;
        continue;
      }
      // No checkpoint inside it: the span goes whole to the second thread.
    }
    groups[group].push_back({span.first, span.end});
    before += bytes;
  }
  return groups;
}

// Appends `run` cut to [from, to), joining a run it touches with the same bits.
void AppendClipped(std::vector<search::MarkRun>& out, search::MarkRun run, std::int64_t from, std::int64_t to) {
  run.first = std::max(run.first, from);
  run.end = std::min(run.end, to);
  if (run.first >= run.end) return;
  if (!out.empty() && out.back().end == run.first && out.back().bits == run.bits) out.back().end = run.end;
  else out.push_back(run);
}

}  // namespace

std::optional<std::vector<search::MarkRun>> SearchRows(const DisplaySource& source, const RowIndex& index,
                                                      const TextModelOptions& options,
                                                      const search::StringSearchState& strings,
                                                      const std::atomic<bool>* stop, std::atomic<std::int64_t>* reached,
                                                      std::int64_t splitBytes, const SearchStretches* known) {
  const search::StringMatcher matcher(strings);
  if (!matcher.Searches()) return std::vector<search::MarkRun>();
  const auto& points = index.checkpoints;
  if (points.empty() || index.totalRows == 0) return std::vector<search::MarkRun>();
  std::int64_t longest = 0;
  for (const std::string_view s : matcher.Strings()) longest = std::max(longest, static_cast<std::int64_t>(s.size()));
  const auto tell = [reached](std::int64_t visible) {
    if (reached != nullptr) reached->store(visible, std::memory_order_relaxed);
  };
  // The bytes are read first for where occurrences may be (the first half of the progress),
  // then only those stretches are cut into rows and searched (the second half).
  SearchStretches stretches;
  if (known != nullptr) {
    stretches = *known;
  } else if (!FindSearchStretches(
                 source, index, matcher.Strings(), options.ColourTagMode == 1, stretches, stop,
                 [&](std::int64_t at) { tell(index.CheckpointOfSource(at)->visible / 2); }, splitBytes)) {
    return std::nullopt;
  }
  const std::vector<CheckpointSpan> spans =
      stretches.whole ? std::vector<CheckpointSpan>{{0, points.size()}} : stretches.spans;
  const std::int64_t half = stretches.whole ? 0 : index.visibleBytes / 2;
  std::atomic<std::int64_t> cut{0};
  // Each job is searched as a text of its own; runs that touch across jobs join.
  const auto search = [&](const std::vector<SearchJob>& jobs) -> std::optional<std::vector<search::MarkRun>> {
    search::StringMatcher m(strings);
    std::vector<search::MarkRun> runs;
    for (const SearchJob& job : jobs) {
      const bool whole = StreamVisibleText(
          source, index, job.first, job.end, options,
          [&](std::int64_t first, std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rowStarts) {
            const auto n = static_cast<std::int64_t>(bytes.size());
            const std::int64_t all = cut.fetch_add(n, std::memory_order_relaxed) + n;
            tell(half != 0 ? half + all / 2 : all);
            return m.Feed(first, bytes, rowStarts);
          },
          stop);
      if (!whole) return std::nullopt;
      for (const search::MarkRun& run : m.Finish()) AppendClipped(runs, run, job.keepFrom, job.keepTo);
    }
    return runs;
  };
  const std::array<std::vector<SearchJob>, 2> groups = SearchJobs(source, index, spans, longest, splitBytes);
  std::optional<std::vector<search::MarkRun>> runs;
  std::optional<std::vector<search::MarkRun>> later = std::vector<search::MarkRun>();
  SideBySide(
      !groups[1].empty(), [&] { runs = search(groups[0]); },
      [&] {
        if (!groups[1].empty()) later = search(groups[1]);
      });
  if (!runs || !later) return std::nullopt;
  for (const search::MarkRun& run : *later) AppendClipped(*runs, run, 0, INT64_MAX);
  return runs;
}

std::optional<std::vector<search::MarkRun>> SearchRowsAfterEdit(const DisplaySource& source, const RowIndex& before,
                                                               const RowIndex& index, std::int64_t first,
                                                               std::int64_t end, const TextModelOptions& options,
                                                               const search::StringSearchState& strings,
                                                               std::span<const search::MarkRun> runs) {
  search::StringMatcher matcher(strings);
  if (!matcher.Searches()) return std::vector<search::MarkRun>();
  const auto& points = index.checkpoints;
  if (points.empty() || index.totalRows == 0) return std::vector<search::MarkRun>();
  std::int64_t longest = 0;
  for (const std::string_view s : matcher.Strings()) longest = std::max(longest, static_cast<std::int64_t>(s.size()));
  const auto indexOf = [&points](const RowCheckpoint* c) { return static_cast<std::size_t>(c - points.data()); };
  // Before the edit: a byte more than an occurrence's length before it is marked only by
  // occurrences that end before it, as before. From a checkpoint twice that far back the
  // search finds all that mark the bytes after it.
  std::size_t from = indexOf(index.CheckpointOfSource(first));
  const std::int64_t editVisible = points[from].visible;
  while (from > 0 && points[from].visible > editVisible - 2 * longest) --from;
  const std::int64_t keepBefore = from == 0 ? 0 : points[from].visible + longest;
  // After it: from the first checkpoint past the edit where the rows are the old ones again
  // (the same state, moved), every occurrence is an old one, moved.
  const std::int64_t rowShift = index.totalRows - before.totalRows;
  const std::int64_t shift = index.visibleBytes - before.visibleBytes;
  std::size_t met = indexOf(index.CheckpointOfSource(end - 1)) + 1;
  for (; met < points.size(); ++met) {
    const RowCheckpoint& c = points[met];
    const RowCheckpoint* o = before.CheckpointOfSource(c.source);
    if (o != nullptr && o->source == c.source && o->row + rowShift == c.row && o->visible + shift == c.visible &&
        o->colour == c.colour)
      break;
  }
  const std::int64_t keepAfter = met < points.size() ? points[met].visible + longest : INT64_MAX;
  std::size_t to = met;
  while (to < points.size() && points[to].visible < keepAfter + longest + 1) ++to;

  const bool read = StreamVisibleText(
      source, index, from, to, options,
      [&](std::int64_t at, std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rowStarts) {
        return matcher.Feed(at, bytes, rowStarts);
      },
      nullptr);
  if (!read) return std::nullopt;
  std::vector<search::MarkRun> out;
  for (const search::MarkRun& run : runs) {
    if (run.first >= keepBefore) break;
    AppendClipped(out, run, 0, keepBefore);
  }
  for (const search::MarkRun& run : matcher.Finish()) AppendClipped(out, run, keepBefore, keepAfter);
  if (keepAfter != INT64_MAX) {
    const auto after = std::partition_point(runs.begin(), runs.end(), [&](const search::MarkRun& r) {
      return r.end + shift <= keepAfter;
    });
    for (auto r = after; r != runs.end(); ++r)
      AppendClipped(out, {r->first + shift, r->end + shift, r->bits}, keepAfter, INT64_MAX);
  }
  return out;
}

}  // namespace tyld::ascii
