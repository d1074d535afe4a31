#include "search/mark_runs.h"

#include <algorithm>

namespace tyld::search {
namespace {

constexpr std::uint8_t kSearchBits = 0x0F;

// Whether run i goes on from the run before it, so both belong to one hit.
bool Continues(std::span<const MarkRun> runs, std::size_t i) {
  return i > 0 && runs[i].first == runs[i - 1].end;
}

TextHit HitFrom(std::span<const MarkRun> runs, std::size_t i) {
  std::size_t last = i;
  while (last + 1 < runs.size() && Continues(runs, last + 1)) ++last;
  return {runs[i].first, runs[last].end};
}

}  // namespace

std::int64_t CountTextHits(std::span<const MarkRun> runs) {
  std::int64_t hits = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) hits += Continues(runs, i) ? 0 : 1;
  return hits;
}

std::optional<TextHit> StepToTextHit(std::span<const MarkRun> runs, std::int64_t from, bool forward) {
  // The first run starting after `from`; a hit's first run is the only one that can
  // start it, so step over runs that continue a hit.
  auto i = static_cast<std::size_t>(
      std::upper_bound(runs.begin(), runs.end(), from, [](std::int64_t v, const MarkRun& r) { return v < r.first; }) -
      runs.begin());
  if (forward) {
    if (i > 0 && runs[i - 1].first == from) --i;
    while (i < runs.size() && Continues(runs, i)) ++i;
    if (i == runs.size()) return std::nullopt;
  } else {
    if (i == 0) return std::nullopt;
    --i;
    while (Continues(runs, i)) --i;
  }
  return HitFrom(runs, i);
}

void FillMarks(std::span<const MarkRun> runs, std::int64_t first, std::span<std::uint8_t> marks) {
  for (auto& m : marks) m &= static_cast<std::uint8_t>(~kSearchBits);
  const std::int64_t end = first + static_cast<std::int64_t>(marks.size());
  auto it = std::upper_bound(runs.begin(), runs.end(), first, [](std::int64_t v, const MarkRun& r) { return v < r.end; });
  for (; it != runs.end() && it->first < end; ++it) {
    const auto from = static_cast<std::size_t>(std::max(it->first, first) - first);
    const auto to = static_cast<std::size_t>(std::min(it->end, end) - first);
    for (std::size_t k = from; k < to; ++k) marks[k] |= static_cast<std::uint8_t>(it->bits & kSearchBits);
  }
}

}  // namespace tyld::search
