/*
 * Checks the byte search. ConfirmByteSearch copies a request's hex texts and colours into a
 * ByteSearchState, and must run before MatchBytes, which turns that state into marks on a
 * Highlights and replaces every earlier mark, ranges and sequence marks included. CancelByteSearch
 * clears the marks again. Results are read through Dump of MarksOf: one digit per byte, plus an
 * always-zero digit past the end.
 */
#include "search/byte_search.h"

#include <gtest/gtest.h>

#include "bytes.h"
#include "search/hex_text.h"
#include "search/sequence_search.h"

namespace tyld::search {
namespace {

using testing::Dump;
using testing::MarksOf;

// Up to two leading hex digits count, in either case. A non-hex character among them gives 0, as "
// 1" and "1g" show, while "12x" stops after two digits and gives 0x12.
TEST(ByteSearch, ParseHexByte) {
  struct Case {
    std::string_view text;
    int value;
  };
  const Case cases[] = {
      {"a", 0x0A}, {"0a", 0x0A}, {"0A", 0x0A}, {"Ff", 0xFF}, {"g1", 0},   {"1g", 0},
      {"", 0},     {"7", 0x07},  {"g", 0},     {"12x", 0x12}, {" 1", 0}, {"1 ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexByte(c.text), c.value) << c.text;
}

struct Fixture {
  ByteSearchState state;
  std::vector<std::uint8_t> data = {0x00, 0x41, 0x41, 0x42};
  Highlights marks;
};

TEST(ByteSearch, Matching) {
  struct Case {
    const char* name;
    ByteSearchRequest request;
    std::string marks;
  };
  // Colour k sets bit k-1 of a matched byte: 0x41 with colours 1 and 4 shows 1+8 = 9, colour 3 on
  // 0x42 shows 4, and colour 0 marks nothing.
  const Case cases[] = {
      {"same byte twice: both bits, red drawn", {{"41", "41", "", ""}, {1, 4, 0, 0}}, "09900"},
      {"通常色 entry is stored but not marked", {{"41", "42", "", ""}, {0, 3, 0, 0}}, "00040"},
      {"empty text without colour reads 00", {{"", "", "", "42"}, {0, 0, 0, 2}}, "00020"},
      {"byte 00 is found like any other", {{"0", "", "", ""}, {1, 0, 0, 0}}, "10000"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.marks.AddRange(0, 4);  // stale colours and sequence marks are all replaced
    f.marks.sequenceCleared = true;
    ASSERT_EQ(ConfirmByteSearch(c.request, f.state), std::nullopt) << c.name;
    MatchBytes(f.marks, f.state);
    EXPECT_EQ(Dump(MarksOf(f.marks, f.data)), c.marks) << c.name;
  }
}

TEST(ByteSearch, ConfirmRefusalStoresOnlyColours) {
  ByteSearchState state;
  state.SearchByte = {1, 2, 3, 4};
  // The second entry is empty but has colour 2, so the confirm is refused after the colours are
  // stored, while the search bytes and the active flag are left alone.
  EXPECT_EQ(ConfirmByteSearch({{"41", "", "", ""}, {1, 2, 0, 0}}, state), kUndefinedCharacter);
  EXPECT_EQ(state.ByteColour, (std::array<std::int32_t, 4>{1, 2, 0, 0}));
  EXPECT_EQ(state.SearchByte, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(state.ByteSearchActive, 0);
}

TEST(ByteSearch, TitleAndCancel) {
  Fixture f;
  // Only the coloured entries, 0A and 0D, appear in the title below.
  ASSERT_EQ(ConfirmByteSearch({{"0a", "ff", "0D", "1"}, {3, 0, 1, 0}}, f.state), std::nullopt);
  EXPECT_EQ(f.state.ByteSearchActive, 1);
  EXPECT_EQ(ByteSearchTitle(f.state), "ﾊﾞｲﾄｻｰﾁ中 [0A h0D h]");

  MatchBytes(f.marks, f.state);
  f.marks.AddRange(1, 3);
  CancelByteSearch(f.marks, f.state);
  EXPECT_EQ(Dump(MarksOf(f.marks, f.data)), "00000");
  EXPECT_EQ(f.state.ByteSearchActive, 0);
  EXPECT_EQ(ByteSearchTitle(f.state), "");
  EXPECT_EQ(HexByteText(f.state.SearchByte[0]), "0A");  // values stay for the next opening

  ASSERT_EQ(ConfirmByteSearch({{"41", "", "", ""}, {0, 0, 0, 0}}, f.state), std::nullopt);
  EXPECT_EQ(f.state.ByteSearchActive, 0);
}

TEST(ByteSearch, RemovesSequenceMarks) {
  Fixture f;
  SequenceSearchState seq;
  ASSERT_EQ(ConfirmSequenceSearch({{"41", "42"}, 2}, seq), std::nullopt);
  RunSequenceSearch(ReaderOf(f.data), 4, f.marks, seq);
  ASSERT_EQ(Dump(MarksOf(f.marks, f.data)), "00220");
  ASSERT_EQ(ConfirmByteSearch({{"00", "", "", ""}, {3, 0, 0, 0}}, f.state), std::nullopt);
  MatchBytes(f.marks, f.state);
  EXPECT_EQ(Dump(MarksOf(f.marks, f.data)), "40000");
}

}  // namespace
}  // namespace tyld::search
