/*
 * Finds and counts marked bytes in data read through a ByteReader one megabyte at a time.
 * MarkedValuesOf reduces Highlights to the values whose bits still show; FindFirstMarked,
 * FindLastMarked and CountMarked scan one buffer, sixteen bytes at a time under SSE2, and
 * FindMarkedByte and CountMarkedBytes drive them over the whole length. Sequence range points are
 * merged in by position. Stretches that NextDataFinder reports as holes are skipped only when no
 * zero value is marked.
 */
#include "search/hit_scan.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tyld::search {
namespace {

constexpr std::int64_t kPiece = std::int64_t{1} << 20;
constexpr std::int64_t kNone = -1;

bool IsMarked(std::uint8_t b, const MarkedValues& v) {
  for (int i = 0; i < v.count; ++i)
    if (b == v.values[static_cast<std::size_t>(i)]) return true;
  return false;
}

#if defined(__SSE2__)
// 0xFF in each lane holding one of the values.
struct LaneMatcher {
  explicit LaneMatcher(const MarkedValues& v) : count(v.count) {
    // All four lanes are set, even past count, but Match compares only the first count.
    for (int i = 0; i < 4; ++i) value[i] = _mm_set1_epi8(static_cast<char>(v.values[static_cast<std::size_t>(i)]));
  }
  [[nodiscard]] __m128i Match(const std::uint8_t* at) const {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i any = _mm_cmpeq_epi8(b, value[0]);
    for (int i = 1; i < count; ++i) any = _mm_or_si128(any, _mm_cmpeq_epi8(b, value[i]));
    return any;
  }
  int count;
  __m128i value[4];
};
#endif

// The first point at or after `at` that a sequence range marks, or max.
std::int64_t FirstRangePoint(const Highlights& h, std::int64_t at) {
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (const MarkedRange& r : h.ranges) {
    // Later ranges start at or after best, so none can give an earlier point. With ranges [5, 8)
    // and [12, 15), at 6 gives 6 and at 9 gives 12.
    if (r.first >= best) break;  // ascending by start
    if (r.end > at) best = std::min(best, std::max(r.first, at));
  }
  return best;
}

// The last point before `end` that a sequence range marks, or -1.
std::int64_t LastRangePoint(const Highlights& h, std::int64_t end) {
  std::int64_t best = kNone;
  for (const MarkedRange& r : h.ranges) {
    if (r.first >= end) break;
    // With the same ranges, end 13 gives 12 and end 10 gives 7.
    best = std::max(best, std::min(r.end, end) - 1);
  }
  return best;
}

std::int64_t FindForward(const Highlights& h, const MarkedValues& v, const ByteReader& read,
                         const NextDataFinder& nextData, std::int64_t length, std::int64_t from,
                         std::vector<std::uint8_t>& bytes) {
  for (std::int64_t at = std::max<std::int64_t>(from, 0); at < length;) {
    const std::int64_t rangeHit = FirstRangePoint(h, at);
    // Holes are skipped only when no zero is marked, and never past the next range point, which is
    // returned as soon as it is reached.
    if (!v.zero && nextData) at = std::min({nextData(at), rangeHit, length});
    if (at >= length) break;
    if (at == rangeHit) return at;
    // Stopping the read at the range point lets a value hit before it win; a failed or empty read
    // ends the search with none.
    const std::int64_t n = std::min({kPiece, length - at, rangeHit - at});
    const std::int64_t got = read(at, std::span(bytes.data(), static_cast<std::size_t>(n)));
    if (got <= 0) return kNone;
    const std::ptrdiff_t k = FindFirstMarked(std::span(bytes.data(), static_cast<std::size_t>(got)), v);
    if (k >= 0) return at + k;
    at += got;
    if (at == rangeHit) return at;
  }
  return kNone;
}

std::int64_t FindBackward(const Highlights& h, const MarkedValues& v, const ByteReader& read,
                          const NextDataFinder& nextData, std::int64_t length, std::int64_t from,
                          std::vector<std::uint8_t>& bytes) {
  std::int64_t holeStep = kPiece;
  // end is exclusive, so from itself is included; a negative from finds nothing.
  for (std::int64_t end = std::min(from + 1, length); end > 0;) {
    const std::int64_t rangeHit = LastRangePoint(h, end);
    if (!v.zero && nextData) {
      // Only the start of data can be asked for: ever longer stretches before `end` are
      // tried, so a hole is crossed in a few steps whatever its size.
      const std::int64_t at = std::max<std::int64_t>(0, end - holeStep);
      if (nextData(at) >= end) {
        // The whole stretch [at, end) is a hole with no value marks, so the last range point in it
        // is the answer.
        if (rangeHit >= at) return rangeHit;
        end = at;
        // Suppose end is 10 MiB and data lies only below 2 MiB. Stretches of 1, 2 and 4 MiB are
        // skipped, leaving end at 3 MiB; then the stretch from 0 holds data, and reading resumes
        // at 2 MiB.
        holeStep *= 2;
        continue;
      }
      holeStep = kPiece;
    }
    std::int64_t lo = std::max<std::int64_t>(0, end - kPiece);
    // Reading only after a range point inside the piece lets a later value hit win; otherwise, the
    // range point just before lo is the answer.
    if (rangeHit >= lo) lo = rangeHit + 1;
    if (lo < end) {
      const std::int64_t got = read(lo, std::span(bytes.data(), static_cast<std::size_t>(end - lo)));
      if (got <= 0) return kNone;
      const std::ptrdiff_t k = FindLastMarked(std::span(bytes.data(), static_cast<std::size_t>(got)), v);
      if (k >= 0) return lo + k;
    }
    if (rangeHit >= 0 && rangeHit == lo - 1) return rangeHit;
    end = lo;
  }
  return kNone;
}

}  // namespace

MarkedValues MarkedValuesOf(const Highlights& h) {
  MarkedValues v;
  if (!h.bytes) return v;
  // After a sequence search, bit 1 (0x02) no longer comes from values, so an entry whose only low
  // bit is 0x02 marks nothing; bits above 0x0F are never considered.
  const std::uint8_t shown = h.sequenceCleared ? 0x0D : 0x0F;
  for (std::size_t i = 0; i < h.values.size(); ++i) {
    if ((h.bits[i] & shown) == 0) continue;
    v.values[static_cast<std::size_t>(v.count++)] = h.values[i];
    v.zero = v.zero || h.values[i] == 0;
  }
  return v;
}

std::ptrdiff_t FindFirstMarked(std::span<const std::uint8_t> bytes, const MarkedValues& v) {
  if (v.count == 0) return kNone;
  const std::uint8_t* d = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t k = 0;
#if defined(__SSE2__)
  const LaneMatcher match(v);
  for (; k + 16 <= n; k += 16) {
    if (const int mask = _mm_movemask_epi8(match.Match(d + k)))
      return static_cast<std::ptrdiff_t>(k) + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  for (; k < n; ++k)
    if (IsMarked(d[k], v)) return static_cast<std::ptrdiff_t>(k);
  return kNone;
}

std::ptrdiff_t FindLastMarked(std::span<const std::uint8_t> bytes, const MarkedValues& v) {
  if (v.count == 0) return kNone;
  const std::uint8_t* d = bytes.data();
  std::size_t k = bytes.size();
#if defined(__SSE2__)
  const LaneMatcher match(v);
  for (; k >= 16; k -= 16) {
    // The highest set mask bit is the last matching lane: mask 0x0100 gives 31 − 23 = 8.
    if (const int mask = _mm_movemask_epi8(match.Match(d + k - 16)))
      return static_cast<std::ptrdiff_t>(k - 16) + 31 - std::countl_zero(static_cast<unsigned>(mask));
  }
#endif
  while (k > 0) {
    --k;
    if (IsMarked(d[k], v)) return static_cast<std::ptrdiff_t>(k);
  }
  return kNone;
}

std::int64_t CountMarked(std::span<const std::uint8_t> bytes, const MarkedValues& v) {
  if (v.count == 0) return 0;
  const std::uint8_t* d = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t k = 0;
  std::int64_t count = 0;
#if defined(__SSE2__)
  const LaneMatcher match(v);
  // Lanes count up to 255 matches each, then are summed into the total.
  while (k + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    // stop is the last whole-block boundary, or 255 blocks on if that comes first: n = 100 from k
    // = 0 gives 96, leaving 4 bytes for the plain loop.
    const std::size_t stop = std::min(n - (n - k) % 16, k + 255 * 16);
    // A match lane holds 0xFF, which is −1 as a byte, so subtracting adds one. At most 255 blocks
    // keep a lane from wrapping before _mm_sad_epu8 sums the lanes into two halves.
    for (; k < stop; k += 16) lanes = _mm_sub_epi8(lanes, match.Match(d + k));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
#endif
  for (; k < n; ++k) count += IsMarked(d[k], v) ? 1 : 0;
  return count;
}

std::int64_t FindMarkedByte(const Highlights& marks, const ByteReader& read, const NextDataFinder& nextData,
                            std::int64_t length, std::int64_t from, bool forward) {
  if (length <= 0) return kNone;
  const MarkedValues v = MarkedValuesOf(marks);
  if (v.count == 0 && marks.ranges.empty()) return kNone;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kPiece));
  return forward ? FindForward(marks, v, read, nextData, length, from, bytes)
                 : FindBackward(marks, v, read, nextData, length, from, bytes);
}

std::optional<std::int64_t> CountMarkedBytes(const MarkedValues& v, const ByteReader& read,
                                             const NextDataFinder& nextData, std::int64_t length,
                                             CountProgress& progress) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kPiece));
  std::int64_t count = 0;
  for (std::int64_t at = 0; at < length;) {
    // Stopping is checked once per piece; a stop or a failed read returns no count.
    if (progress.stop.load(std::memory_order_relaxed)) return std::nullopt;
    if (nextData) {
      // Clamped so that a hole running to the end counts only up to length.
      const std::int64_t data = std::min(nextData(at), length);
      if (v.zero) count += data - at;  // a hole is zeros
      at = data;
      if (at >= length) break;
    }
    const std::int64_t got = read(at, std::span(bytes.data(), static_cast<std::size_t>(std::min(kPiece, length - at))));
    if (got <= 0) return std::nullopt;
    count += CountMarked(std::span(bytes.data(), static_cast<std::size_t>(got)), v);
    at += got;
    progress.scanned.store(at, std::memory_order_relaxed);
  }
  progress.scanned.store(length, std::memory_order_relaxed);
  return count;
}

}  // namespace tyld::search
