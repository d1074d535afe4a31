#include "ascii/text_check.h"

#include <algorithm>
#include <array>

#include "ascii/control_bytes.h"
#include "platform/codepage.h"

namespace tyld::ascii {
namespace {

namespace cp = platform::codepage;

// Acceptance step per byte: 2 for a lead byte, 1 for an accepted byte, 0 for a control
// byte that rejects the document.
constexpr std::array<std::uint8_t, 256> MakeAcceptSteps() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (cp::IsLeadByte(static_cast<std::uint8_t>(b))) {
      t[b] = 2;
    } else if (b < 0x20) {
      const bool ok = b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1A || b == 0x1B;
      t[b] = ok ? 1 : 0;
    } else {
      t[b] = 1;
    }
  }
  return t;
}
constexpr auto kAcceptSteps = MakeAcceptSteps();

// 1 for the control bytes that can make a document unfit for text display.
constexpr std::array<std::uint8_t, 256> MakeSuspects() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = kAcceptSteps[b] == 0 ? 1 : 0;
  return t;
}
constexpr auto kSuspects = MakeSuspects();

// Whether [d, d + n) holds a byte that may refuse the text, eight bytes at a time: only
// the bytes a word flags as control bytes are looked up (a borrow may flag a byte above
// one, which the look-up then clears).
bool AnySuspect(const std::uint8_t* d, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, four at once: a control byte (min(b, 0x1F) == b) that is none
  // of those a text may hold (0x00, 0x09-0x0A, 0x0D, 0x1A-0x1B; a pair b - a, b - a + 1
  // is one where min(b - a, 1) == b - a).
  const __m128i limit = _mm_set1_epi8(0x1F);
  const __m128i one = _mm_set1_epi8(1);
  const __m128i zero = _mm_setzero_si128();
  const __m128i tab = _mm_set1_epi8(0x09);
  const __m128i cr = _mm_set1_epi8(0x0D);
  const __m128i eof = _mm_set1_epi8(0x1A);
  const auto suspects = [&](const std::uint8_t* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
    const __m128i fromTab = _mm_sub_epi8(v, tab);
    const __m128i fromEof = _mm_sub_epi8(v, eof);
    const __m128i ok = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr)),
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(fromTab, one), fromTab), _mm_cmpeq_epi8(_mm_min_epu8(fromEof, one), fromEof)));
    return _mm_andnot_si128(ok, control);
  };
  for (; i + 64 <= n; i += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(suspects(d + i), suspects(d + i + 16)),
                                     _mm_or_si128(suspects(d + i + 32), suspects(d + i + 48)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
#endif
  for (; i + 8 <= n; i += 8) {
    for (std::uint64_t flagged = ControlBytesOfWord(d + i); flagged != 0; flagged &= flagged - 1)
      if (kSuspects[d[i + FlaggedByte(flagged)]] != 0) return true;
  }
  for (; i < n; ++i)
    if (kSuspects[d[i]] != 0) return true;
  return false;
}

}  // namespace

std::int64_t FindNonTextByte(std::span<const std::uint8_t> doc, const std::atomic<bool>* stop) {
  const std::size_t n = doc.size();
  auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  // Most documents hold no such byte at all: a quick look settles them without walking
  // the pairs. It goes a megabyte at a time, so a binary file is settled by its first
  // suspect byte, not by a look over all of it, and a stop waits for one megabyte at most.
  constexpr std::size_t kLookBytes = std::size_t{1} << 20;
  bool suspect = false;
  for (std::size_t start = 0; start < n && !suspect; start += kLookBytes) {
    if (stopped()) return -1;
    suspect = AnySuspect(doc.data() + start, std::min(n - start, kLookBytes));
  }
  if (!suspect) return -1;
  std::size_t p = 0;
  while (p < n) {
    if (stopped()) return -1;
    const std::size_t end = std::min(n, p + kLookBytes);
    while (p < end) {
      const std::uint8_t step = kAcceptSteps[doc[p]];
      if (step == 0) return static_cast<std::int64_t>(p);
      p += step;
    }
  }
  return -1;
}

bool TextCheck::MayRefuse(std::span<const std::uint8_t> piece) { return AnySuspect(piece.data(), piece.size()); }

std::uint32_t TextCheck::RefusingControls() {
  // Only control bytes refuse a text.
  std::uint32_t bits = 0;
  for (unsigned b = 0; b < 0x20; ++b) bits |= kSuspects[b] != 0 ? std::uint32_t{1} << b : 0;
  return bits;
}

std::int64_t TextCheck::Walk(std::span<const std::uint8_t> piece) {
  std::size_t p = skip_;
  const std::size_t n = piece.size();
  while (p < n) {
    const std::uint8_t step = kAcceptSteps[piece[p]];
    if (step == 0) return at_ + static_cast<std::int64_t>(p);
    p += step;
  }
  skip_ = p - n;
  at_ += static_cast<std::int64_t>(n);
  return -1;
}

std::int64_t Utf16TextCheck::Walk(std::span<const std::uint8_t> piece) {
  // The control units that refuse the text, as bits: a test without a branch or a look-up,
  // so a block of units is settled by one pass the compiler can do side by side.
  constexpr std::uint32_t kRefusing = [] {
    std::uint32_t bits = 0;
    for (unsigned u = 0; u < 0x20; ++u) bits |= kAcceptSteps[u] == 0 ? std::uint32_t{1} << u : 0;
    return bits;
  }();
  constexpr std::size_t kBlock = 256;
  const std::size_t high = littleEndian_ ? 1 : 0;
  const std::size_t n = piece.size() & ~std::size_t{1};
  for (std::size_t start = 0; start < n; start += kBlock) {
    const std::size_t end = std::min(n, start + kBlock);
    std::uint32_t found = 0;
    for (std::size_t p = start; p < end; p += 2) {
      const std::uint32_t low = piece[p + 1 - high];
      found |= static_cast<std::uint32_t>(piece[p + high] == 0) & static_cast<std::uint32_t>(low < 0x20) &
               (kRefusing >> (low & 0x1F));
    }
    if ((found & 1) == 0) continue;
    for (std::size_t p = start; p < end; p += 2)
      if (piece[p + high] == 0 && kAcceptSteps[piece[p + 1 - high]] == 0) return at_ + static_cast<std::int64_t>(p);
  }
  at_ += static_cast<std::int64_t>(piece.size());
  return -1;
}

}  // namespace tyld::ascii
