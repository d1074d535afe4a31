#pragma once
// What the string search found, held sparsely: runs of marked text bytes instead of one
// mark per byte, so a search over gigabytes costs memory for its hits only.
#include <cstdint>
#include <optional>
#include <span>

namespace tyld::search {

// Text bytes [first, end) all carrying the highlight bits `bits` (bits 0-3 of a mark).
// A run list is sorted and its runs never overlap; touching runs differ in their bits.
struct MarkRun {
  std::int64_t first = 0;
  std::int64_t end = 0;
  std::uint8_t bits = 0;
  friend bool operator==(const MarkRun&, const MarkRun&) = default;
};

// A hit of the string search as the user steps through them: a run of highlighted text
// bytes [first, end) (occurrences that touch or overlap make one hit).
struct TextHit {
  std::int64_t first = 0;
  std::int64_t end = 0;
  friend bool operator==(const TextHit&, const TextHit&) = default;
};

// The hits in the runs: touching runs make one hit.
std::int64_t CountTextHits(std::span<const MarkRun> runs);
// The first hit starting at or after `from` (forward), or the last one starting at or
// before it; nullopt when there is none that way.
std::optional<TextHit> StepToTextHit(std::span<const MarkRun> runs, std::int64_t from, bool forward);
// The marks of text bytes [first, first + marks.size()): bits 0-3 set from the runs, the
// other bits of each mark left as they are.
void FillMarks(std::span<const MarkRun> runs, std::int64_t first, std::span<std::uint8_t> marks);

}  // namespace tyld::search
