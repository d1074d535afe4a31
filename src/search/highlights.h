#pragma once
// The binary screen's highlight marks, kept as what the searches found rather than a mark
// byte per data byte: the byte search's values and colour bits (a byte's marks follow from
// its value) and the byte-sequence occurrences marked with bit 1. Any range of the data
// gets its marks computed when it is drawn, printed or stepped through.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tyld::search {

// Reads data bytes [offset, offset + out.size()): the count read (fewer at the end), or -1.
using ByteReader = std::function<std::int64_t(std::int64_t offset, std::span<std::uint8_t> out)>;

// A reader over bytes in memory.
ByteReader ReaderOf(std::span<const std::uint8_t> data);

struct MarkedRange {
  std::int64_t first = 0;
  std::int64_t end = 0;
};

struct Highlights {
  // The byte search marked every byte whose value is values[i] with bits[i].
  bool bytes = false;
  std::array<std::uint8_t, 4> values{};
  std::array<std::uint8_t, 4> bits{};
  // A sequence search ran after it: bit 1 is cleared everywhere but in `ranges`.
  bool sequenceCleared = false;
  // Ranges carrying bit 1 (sequence occurrences, a result chosen in the list), ascending
  // by start.
  std::vector<MarkedRange> ranges;

  [[nodiscard]] bool Any() const;
  void Clear() { *this = Highlights{}; }
  // Bit 1 on [first, end) from now on.
  void AddRange(std::int64_t first, std::int64_t end);
};

// The marks of data bytes [base, base + bytes.size()) into marks (same size).
void MarkRange(const Highlights& h, std::span<const std::uint8_t> bytes, std::int64_t base,
               std::span<std::uint8_t> marks);

}  // namespace tyld::search
