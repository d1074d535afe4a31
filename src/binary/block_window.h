#pragma once
// One block of the data copied for drawing, with two bytes of look-back and one of
// look-ahead, so a character pair or CR+LF crossing the block's end is seen.
#include <array>
#include <cstdint>
#include <span>

namespace tyld::binary {

struct BlockWindow {
  static constexpr int kBefore = 2;
  static constexpr int kSize = kBefore + 256 + 1;
  std::array<std::uint8_t, kSize> data{};
  std::array<std::uint8_t, kSize> marks{};
  // Byte i of the block (-2..256); 0 beyond the data.
  [[nodiscard]] std::uint8_t At(int i) const { return data[static_cast<std::size_t>(i + kBefore)]; }
  [[nodiscard]] std::uint8_t MarkAt(int i) const {
    return marks[static_cast<std::size_t>(i + kBefore)];
  }
};

// Bytes [base, base + bytes.size()) of data `length` bytes long, with their marks: what a
// page needs of a big file. Bytes of the data outside the window read as 0.
struct DataWindow {
  DataWindow() = default;
  // All of the data.
  DataWindow(std::span<const std::uint8_t> data, std::span<const std::uint8_t> dataMarks)
      : bytes(data), marks(dataMarks), length(static_cast<std::int64_t>(data.size())) {}
  DataWindow(std::span<const std::uint8_t> part, std::span<const std::uint8_t> partMarks, std::int64_t partBase,
             std::int64_t dataLength)
      : bytes(part), marks(partMarks), base(partBase), length(dataLength) {}
  std::span<const std::uint8_t> bytes;
  std::span<const std::uint8_t> marks;  // parallel to bytes (may be shorter)
  std::int64_t base = 0;
  std::int64_t length = 0;
  [[nodiscard]] std::uint8_t At(std::int64_t offset) const {
    const std::int64_t i = offset - base;
    return i >= 0 && i < static_cast<std::int64_t>(bytes.size()) ? bytes[static_cast<std::size_t>(i)] : 0;
  }
};

// Fills the window for a block; bytes outside the data (and marks beyond the marks span)
// are 0. Returns 1 when the whole block and its look-ahead byte lie inside the data,
// else 0 (last, possibly partial, block or a block past the end).
int LoadBlockWindow(const DataWindow& data, std::int64_t block, BlockWindow& window);
inline int LoadBlockWindow(std::span<const std::uint8_t> data, std::span<const std::uint8_t> marks,
                           std::int64_t block, BlockWindow& window) {
  return LoadBlockWindow(DataWindow(data, marks), block, window);
}

}  // namespace tyld::binary
