#include "search/sequence_search.h"

#include <gtest/gtest.h>

#include "bytes.h"
#include "search/byte_search.h"

namespace tyld::search {
namespace {

using testing::Dump;
using testing::MarksOf;

SequenceSearchState Confirmed(SequenceSearchRequest request) {
  SequenceSearchState state;
  EXPECT_EQ(ConfirmSequenceSearch(request, state), std::nullopt);
  return state;
}

TEST(SequenceSearch, Matching) {
  struct Case {
    const char* name;
    SequenceSearchRequest request;
    std::vector<std::uint8_t> data;
    std::vector<std::int64_t> found;
    std::string marks;  // one more than the data, as allocated for it
  };
  const Case cases[] = {
      {"two records", {{"0D", "0A", "00"}, 3}, {0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x00}, {0, 3},
       "2222220"},
      {"overlapping occurrences", {{"41", "41"}, 2}, {0x41, 0x41, 0x41}, {0, 1}, "2220"},
      {"bytes past the count are ignored", {{"41", "99", "99"}, 1}, {0x41, 0x42}, {0}, "200"},
      {"pattern longer than the data", {{"1", "2", "3"}, 3}, {0x01, 0x02}, {}, "000"},
      {"empty data", {{"0"}, 1}, {}, {}, "0"},
  };
  for (const auto& c : cases) {
    auto state = Confirmed(c.request);
    state.ResultAddress = {99};  // a previous search's results are dropped
    Highlights marks;
    const auto notice = RunSequenceSearch(ReaderOf(c.data), static_cast<std::int64_t>(c.data.size()), marks, state);
    EXPECT_EQ(state.ResultAddress, c.found) << c.name;
    EXPECT_EQ(Dump(MarksOf(marks, c.data)), c.marks) << c.name;
    EXPECT_EQ(notice, c.found.empty() ? std::optional(kNoOccurrence) : std::nullopt) << c.name;
  }
}

// A byte search's marks stay, but bit 1 is the sequence search's alone after it runs.
TEST(SequenceSearch, KeepsOtherColourBits) {
  auto state = Confirmed({{"41"}, 1});
  const std::vector<std::uint8_t> data = {0x41, 0x00, 0x02};
  Highlights marks;
  ByteSearchState bytes;
  bytes.SearchByte = {0x41, 0x00, 0x02, 0x00};
  bytes.ByteColour = {1, 4, 2, 0};
  MatchBytes(marks, bytes);
  ASSERT_EQ(MarksOf(marks, data), (std::vector<std::uint8_t>{0x01, 0x08, 0x02, 0x00}));
  RunSequenceSearch(ReaderOf(data), 3, marks, state);
  EXPECT_EQ(MarksOf(marks, data), (std::vector<std::uint8_t>{0x03, 0x08, 0x00, 0x00}));
}

// Read a piece at a time, a search finds what one look at all the data finds: occurrences
// across the seams of its pieces once each, in order, as the marks of any range show them.
TEST(SequenceSearch, PiecesFindWhatTheWholeDataHas) {
  std::vector<std::uint8_t> data((std::size_t{4} << 20) * 2 + 100, 0x00);
  const std::int64_t seams[] = {100, (std::int64_t{4} << 20) - 3, (std::int64_t{8} << 20) - 2,
                                static_cast<std::int64_t>(data.size()) - 4};
  for (const std::int64_t at : seams)
    for (int k = 0; k < 4; ++k) data[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(0xA0 + k);
  auto state = Confirmed({{"A0", "A1", "A2", "A3"}, 4});
  Highlights marks;
  EXPECT_EQ(RunSequenceSearch(ReaderOf(data), static_cast<std::int64_t>(data.size()), marks, state), std::nullopt);
  EXPECT_EQ(state.ResultAddress, std::vector<std::int64_t>(std::begin(seams), std::end(seams)));
  std::vector<std::uint8_t> page(6);
  MarkRange(marks, std::span(data).subspan(static_cast<std::size_t>(seams[2] - 1), 6), seams[2] - 1, page);
  EXPECT_EQ(Dump(page), "022220");
}

TEST(SequenceSearch, LimitOfTwoHundred) {
  struct Case {
    int occurrences;
    std::size_t kept;
    bool message;
  };
  for (const auto& c : {Case{199, 199, false}, Case{200, 200, true}, Case{250, 200, true}}) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(c.occurrences) * 2, 0x00);
    for (std::size_t i = 0; i < data.size(); i += 2) data[i] = 0x7E;
    Highlights hl;
    auto state = Confirmed({{"7e"}, 1});
    const auto notice = RunSequenceSearch(ReaderOf(data), static_cast<std::int64_t>(data.size()), hl, state);
    const std::vector<std::uint8_t> marks = MarksOf(hl, data);
    EXPECT_EQ(state.ResultAddress.size(), c.kept) << c.occurrences;
    EXPECT_EQ(state.ResultAddress.back(), static_cast<std::int64_t>((c.kept - 1) * 2)) << c.occurrences;
    if (c.message) {
      ASSERT_TRUE(notice.has_value());
      EXPECT_EQ(notice->text, "該当数が想定数(200) に達しましたので途中で打ち切りました");
      EXPECT_EQ(notice->caption, "確認");
    } else {
      EXPECT_EQ(notice, std::nullopt);
    }
    // Occurrences after the limit are not marked.
    EXPECT_EQ(marks[(c.kept - 1) * 2], 0x02);
    if (c.kept * 2 < data.size()) {
      EXPECT_EQ(marks[c.kept * 2], 0x00);
    }
  }
}

TEST(SequenceSearch, ConfirmRefusals) {
  SequenceSearchState state;
  state.PatternLength = 3;
  EXPECT_EQ(ConfirmSequenceSearch({{"", "41"}, 2}, state), kFirstByteEmpty);
  EXPECT_EQ(state.PatternByte[1], 0);  // nothing stored
  for (const int count : {0, -1, 9, 1000}) {
    EXPECT_EQ(ConfirmSequenceSearch({{"41", "4", "zz"}, count}, state), kInvalidByteCount);
    EXPECT_EQ(state.PatternLength, 3) << count;  // a bad count never reaches the state
  }
  EXPECT_EQ(state.PatternByte[0], 0x41);  // the bytes were stored before the count check
  EXPECT_EQ(state.PatternByte[1], 0x04);
  EXPECT_EQ(state.PatternByte[2], 0x00);
}

TEST(SequenceSearch, ByteCountScrollStaysWithinOneToEight) {
  struct Case {
    int from;
    bool up;
    int to;
  };
  const Case cases[] = {{1, false, 1}, {1, true, 2}, {8, true, 8}, {8, false, 7},
                        {12, false, 8}, {-3, true, 1}};
  for (const auto& c : cases) EXPECT_EQ(StepPatternLength(c.from, c.up), c.to) << c.from;
}

TEST(SequenceSearch, ListLinesAndResultFileBytes) {
  SequenceSearchState state;
  state.ResultAddress = {0, 3, 0xABCDEF, 0x1000000};
  EXPECT_EQ(ResultListLine(1, 3), "Sr=  1  Adr= 0x000003");
  EXPECT_EQ(ResultListLine(200, 0x1234567), "Sr=200  Adr= 0x1234567");
  EXPECT_EQ(ResultFileText(state),
            "Sr=  0 Adr= 0x000000\r\n"
            "Sr=  1 Adr= 0x000003\r\n"
            "Sr=  2 Adr= 0xABCDEF\r\n"
            "Sr=  3 Adr= 0x1000000\r\n");

  state.ResultAddress.clear();  // no results: an empty file, still written
  EXPECT_EQ(ResultFileText(state), "");
}

// Holes a reader reports (zeros) are skipped only for patterns without a zero byte, and
// bytes kept across a skipped hole never join the data after it into a false hit. The
// search looks for holes where a piece of its reading starts (every 4 MiB).
TEST(SequenceSearch, SkipsKnownZeroRunsOnlyWhereNoOccurrenceCanTouchThem) {
  constexpr std::int64_t kPiece = std::int64_t{4} << 20;
  constexpr std::int64_t kHoleEnd = 2 * kPiece + 5;
  // "AB" at 0, "A" ending the first piece, the hole [kPiece, kHoleEnd), then "BAB".
  std::vector<std::uint8_t> data(static_cast<std::size_t>(kHoleEnd + 8), 0);
  data[0] = 'A';
  data[1] = 'B';
  data[kPiece - 1] = 'A';
  data[kHoleEnd] = 'B';
  data[kHoleEnd + 1] = 'A';
  data[kHoleEnd + 2] = 'B';
  const auto length = static_cast<std::int64_t>(data.size());
  std::int64_t readsInHole = 0;
  const ByteReader read = [&](std::int64_t at, std::span<std::uint8_t> out) {
    const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), length - at);
    for (std::int64_t k = 0; k < n; ++k) {
      out[static_cast<std::size_t>(k)] = data[static_cast<std::size_t>(at + k)];
      readsInHole += (at + k >= kPiece && at + k < kHoleEnd) ? 1 : 0;
    }
    return n;
  };
  const NextDataFinder next = [](std::int64_t at) { return at >= kPiece && at < kHoleEnd ? kHoleEnd : at; };
  const struct {
    std::vector<std::uint8_t> pattern;
    std::vector<std::int64_t> found;
    bool holeRead;
  } cases[] = {
      {{'A', 'B'}, {0, kHoleEnd + 1}, false},
      {{'A', 'B', 'A'}, {}, false},  // "A" before the hole and "BA" after it are not adjacent
      {{0, 'B'}, {kHoleEnd - 1}, true},
  };
  for (const auto& c : cases) {
    readsInHole = 0;
    CountProgress progress;
    EXPECT_EQ(FindSequence(c.pattern, read, next, length, progress), c.found) << Dump(c.pattern);
    EXPECT_EQ(readsInHole > 0, c.holeRead) << Dump(c.pattern);
    EXPECT_EQ(progress.scanned.load(), length);
  }
  CountProgress stopped;
  stopped.stop = true;
  EXPECT_EQ(FindSequence(std::vector<std::uint8_t>{'A'}, read, next, length, stopped), std::nullopt);
}

}  // namespace
}  // namespace tyld::search
