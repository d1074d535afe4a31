#pragma once
// Finding the control bytes (below 0x20: line ends, TAB, the bytes that refuse a text) of
// Shift-JIS text a word at a time; none of them is ever the second byte of a pair.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tyld::ascii {

// The high bit of each byte of the eight at d that is below 0x20. The lowest flagged byte
// is exact (only a borrow out of a lower flagged byte can flag a higher one); bytes from
// 0x80 are never flagged.
inline std::uint64_t ControlBytesOfWord(const std::uint8_t* d) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t v = 0;
  std::memcpy(&v, d, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return (v - kOnes * 0x20) & ~v & kHigh;
}

// The byte of the word that the lowest flag marks.
inline std::size_t FlaggedByte(std::uint64_t flagged) { return static_cast<std::size_t>(std::countr_zero(flagged) / 8); }

// The first byte below 0x20 in [from, to), or to.
inline std::size_t FindControlByte(const std::uint8_t* d, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: b <= 0x1F exactly where min(b, 0x1F) == b.
  const __m128i limit = _mm_set1_epi8(0x1F);
  for (; i + 16 <= to; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)); mask != 0)
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  for (; i + 8 <= to; i += 8)
    if (const std::uint64_t flagged = ControlBytesOfWord(d + i); flagged != 0) return i + FlaggedByte(flagged);
  for (; i < to; ++i)
    if (d[i] < 0x20) return i;
  return to;
}

}  // namespace tyld::ascii
