#pragma once
// Scans of the data for the bytes the searches marked, a piece at a time through a
// ByteReader: F3 / Shift+F3 step to the next or previous one, and a count of the byte
// search's hits runs on a worker. Runs of zeros the data knows of (a sparse file's holes)
// are skipped when no search marks a zero byte.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "search/highlights.h"

namespace tyld::search {

// Where bytes other than 0 may start at or after an offset: every byte before it reads 0.
using NextDataFinder = std::function<std::int64_t(std::int64_t offset)>;

// The byte values whose marks show (any of bits 0..3, after a sequence search cleared
// bit 1), as a scan looks for them.
struct MarkedValues {
  std::array<std::uint8_t, 4> values{};
  int count = 0;
  bool zero = false;  // 0x00 is one of them: runs of zeros are hits, never skipped
};
MarkedValues MarkedValuesOf(const Highlights& h);

// Index of the first / last byte holding one of the values; -1 when none does.
std::ptrdiff_t FindFirstMarked(std::span<const std::uint8_t> bytes, const MarkedValues& v);
std::ptrdiff_t FindLastMarked(std::span<const std::uint8_t> bytes, const MarkedValues& v);
// How many bytes hold one of the values.
std::int64_t CountMarked(std::span<const std::uint8_t> bytes, const MarkedValues& v);

// The next marked byte at or after `from`, or the previous one at or before it: a byte
// search's value or a sequence range. -1 when there is none (or the data cannot be read
// on the way).
std::int64_t FindMarkedByte(const Highlights& marks, const ByteReader& read, const NextDataFinder& nextData,
                            std::int64_t length, std::int64_t from, bool forward);

// What a count on a worker shares with the thread that shows it.
struct CountProgress {
  std::atomic<std::int64_t> scanned{0};  // bytes looked at so far
  std::atomic<bool> stop{false};         // set to give the count up at the next piece
};
// The bytes of [0, length) holding one of the values; nothing when stopped or when the
// data cannot be read.
std::optional<std::int64_t> CountMarkedBytes(const MarkedValues& v, const ByteReader& read,
                                             const NextDataFinder& nextData, std::int64_t length,
                                             CountProgress& progress);

}  // namespace tyld::search
