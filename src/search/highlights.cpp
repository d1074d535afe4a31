/*
 * Provides a reader over bytes in memory, the Highlights queries and edits, and MarkRange, which
 * rebuilds a slice's mark bytes from the stored value marks plus the ranges carrying bit 1 (0x02).
 */
#include "search/highlights.h"

#include <algorithm>
#include <cstring>

#include "search/mark_ops.h"

namespace tyld::search {

ByteReader ReaderOf(std::span<const std::uint8_t> data) {
  // The span is captured, not the bytes, so the data must outlive the reader.
  return [data](std::int64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
    const auto size = static_cast<std::int64_t>(data.size());
    if (offset < 0) return -1;
    if (offset >= size) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(out.size())));
    std::memcpy(out.data(), data.data() + offset, n);
    return static_cast<std::int64_t>(n);
  };
}

bool Highlights::Any() const {
  return !ranges.empty() || (bytes && std::any_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b != 0; }));
}

void Highlights::AddRange(std::int64_t first, std::int64_t end) {
  if (first >= end) return;
  // upper_bound keeps ranges ascending by start and inserts after any range with an equal start;
  // overlapping ranges are not merged.
  const auto at = std::upper_bound(ranges.begin(), ranges.end(), first,
                                   [](std::int64_t f, const MarkedRange& r) { return f < r.first; });
  ranges.insert(at, {first, end});
}

void MarkRange(const Highlights& h, std::span<const std::uint8_t> bytes, std::int64_t base,
               std::span<std::uint8_t> marks) {
  const std::size_t n = std::min(bytes.size(), marks.size());
  if (h.bytes) {
    SetValueMarks(bytes.first(n), marks.first(n), h.values, h.bits);
    // After this, only the ranges below give bit 1 back.
    if (h.sequenceCleared) ClearMarkBits(marks.first(n), 0x02);
  } else {
    std::fill(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(n), std::uint8_t{0});
  }
  const std::int64_t end = base + static_cast<std::int64_t>(n);
  // At most the results the list allows and the ones chosen from it: a plain walk.
  for (const MarkedRange& r : h.ranges) {
    // Ascending starts allow the early stop. For example, range [10, 20) with base 16 and n = 8
    // sets marks[0..3].
    if (r.first >= end) break;
    if (r.end <= base) continue;
    for (std::int64_t k = std::max(r.first, base); k < std::min(r.end, end); ++k)
      marks[static_cast<std::size_t>(k - base)] |= 0x02;
  }
}

}  // namespace tyld::search
