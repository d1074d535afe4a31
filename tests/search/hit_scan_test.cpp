#include "search/hit_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "search/byte_search.h"

namespace tyld::search {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 2.5 pieces of mixed bytes with long runs of zeros (holes) and a few hits.
struct Data {
  Bytes bytes;
  std::vector<std::pair<std::int64_t, std::int64_t>> holes;  // [first, end)
  Data() {
    const std::int64_t size = (std::int64_t{5} << 20) / 2 + 123;
    bytes.assign(static_cast<std::size_t>(size), 0x20);
    std::mt19937 random(7);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(0x20 + random() % 0x50);  // never 0x0A, 0x0D, 0x00
    holes = {{1000, 600000}, {1100000, 2400000}};
    for (const auto& [first, end] : holes) std::fill(bytes.begin() + first, bytes.begin() + end, std::uint8_t{0});
    for (const std::int64_t at : {std::int64_t{5}, std::int64_t{999}, std::int64_t{600000}, std::int64_t{1048575},
                                  std::int64_t{1048576}, std::int64_t{2400000}, size - 1})
      bytes[static_cast<std::size_t>(at)] = 0x0A;
    bytes[1099999] = 0x0D;
  }
  [[nodiscard]] ByteReader Reader() const { return ReaderOf(bytes); }
  // Knows of the holes, as the system does of a sparse file's.
  [[nodiscard]] NextDataFinder NextData() const {
    return [this](std::int64_t at) {
      for (const auto& [first, end] : holes)
        if (at >= first && at < end) return end;
      return at;
    };
  }
};

// What the marks drawn on a page say: a marked byte has any of bits 0..3.
std::vector<std::int64_t> MarkedPositions(const Highlights& h, const Bytes& bytes) {
  Bytes marks(bytes.size());
  MarkRange(h, bytes, 0, marks);
  std::vector<std::int64_t> at;
  for (std::size_t k = 0; k < marks.size(); ++k)
    if ((marks[k] & 0x0F) != 0) at.push_back(static_cast<std::int64_t>(k));
  return at;
}

Highlights ByteMarks(std::array<std::uint8_t, 4> values, std::array<std::uint8_t, 4> bits) {
  Highlights h;
  h.bytes = true;
  h.values = values;
  h.bits = bits;
  return h;
}

// Stepping and counting agree with the marks a page shows, holes skipped or not, across
// pieces, with sequence ranges and with a sequence search's clearing of bit 1.
TEST(HitScan, StepsAndCountsAgreeWithThePageMarks) {
  const Data d;
  const auto length = static_cast<std::int64_t>(d.bytes.size());
  Highlights withRanges = ByteMarks({0x0A, 0x0D, 0, 0}, {1, 2, 0, 0});
  withRanges.sequenceCleared = true;  // 0x0D's bit 1 no longer shows
  withRanges.AddRange(700000, 700003);
  withRanges.AddRange(1500000, 1500001);  // inside a hole
  const struct {
    const char* name;
    Highlights marks;
  } cases[] = {
      {"one value", ByteMarks({0x0A, 0, 0, 0}, {1, 0, 0, 0})},
      {"zero marked: holes are hits", ByteMarks({0x0D, 0x00, 0, 0}, {4, 8, 0, 0})},
      {"ranges and a cleared bit", withRanges},
      {"a colourless entry marks nothing", ByteMarks({0x0A, 0x41, 0, 0}, {0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int64_t> marked = MarkedPositions(c.marks, d.bytes);
    for (const std::int64_t from : {std::int64_t{0}, std::int64_t{6}, std::int64_t{1000}, std::int64_t{600001},
                                    std::int64_t{1048576}, std::int64_t{1500000}, std::int64_t{2000000}, length - 1}) {
      const auto next = std::lower_bound(marked.begin(), marked.end(), from);
      const std::int64_t wantNext = next == marked.end() ? -1 : *next;
      const auto prev = std::upper_bound(marked.begin(), marked.end(), from);
      const std::int64_t wantPrev = prev == marked.begin() ? -1 : *(prev - 1);
      for (const bool holes : {false, true}) {
        const NextDataFinder nextData = holes ? d.NextData() : NextDataFinder{};
        EXPECT_EQ(FindMarkedByte(c.marks, d.Reader(), nextData, length, from, true), wantNext) << from << holes;
        EXPECT_EQ(FindMarkedByte(c.marks, d.Reader(), nextData, length, from, false), wantPrev) << from << holes;
      }
    }
    // The count is the byte search's alone.
    Highlights valuesOnly = c.marks;
    valuesOnly.ranges.clear();
    const auto want = static_cast<std::int64_t>(MarkedPositions(valuesOnly, d.bytes).size());
    CountProgress progress;
    EXPECT_EQ(CountMarkedBytes(MarkedValuesOf(c.marks), d.Reader(), d.NextData(), length, progress), want);
    EXPECT_EQ(progress.scanned.load(), length);
  }
}

TEST(HitScan, CountStopsWhenAsked) {
  const Data d;
  CountProgress progress;
  progress.stop = true;
  EXPECT_EQ(CountMarkedBytes(MarkedValuesOf(ByteMarks({0x0A, 0, 0, 0}, {1, 0, 0, 0})), d.Reader(), {},
                             static_cast<std::int64_t>(d.bytes.size()), progress),
            std::nullopt);
}

// A known count answers a miss without another pass: F3 past the last hit.
TEST(HitScan, StepPastTheLastHitUsesTheKnownCount) {
  const Data d;
  const auto length = static_cast<std::int64_t>(d.bytes.size());
  const Highlights h = ByteMarks({0x0A, 0, 0, 0}, {1, 0, 0, 0});
  int reads = 0;
  const ByteReader counted = [&](std::int64_t at, std::span<std::uint8_t> out) {
    ++reads;
    return d.Reader()(at, out);
  };
  EXPECT_EQ(StepToMarkedByte(h, counted, length, length, true, {}, true).result, HitStep::Result::NoneFurther);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(StepToMarkedByte(h, d.Reader(), length, length, true).result, HitStep::Result::NoneFurther);
  EXPECT_EQ(StepToMarkedByte(ByteMarks({0x7F, 0, 0, 0}, {1, 0, 0, 0}), d.Reader(), length, 0, true).result,
            HitStep::Result::NoneAtAll);
}

}  // namespace
}  // namespace tyld::search
