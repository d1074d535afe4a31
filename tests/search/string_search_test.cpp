/*
 * Tests the string search. ConfirmStringSearch checks a request and stores its texts and colours
 * in a StringSearchState. MatchStrings then writes a mark byte for each text byte.
 * CancelStringSearch clears the search bits, and CountTextHits and StepToTextHit walk runs of
 * marked bytes. A state must be confirmed, or filled by hand as one test does, before MatchStrings
 * can mark anything.
 */
#include "search/string_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/highlight_colour.h"
#include "bytes.h"

namespace tyld::search {
namespace {

using testing::Bytes;
using testing::Dump;

// Colour codes as a request entry takes them; the cases show an entry with colour 0 marks nothing.
constexpr int kRed = 1, kPurple = 2, kBlue = 4;

// One row of the request, a text and its colour; Match copies at most as many rows as the request
// has slots.
struct Entry {
  std::string text;
  int colour;
};

// Confirms a request like the dialog does and matches it over `text`.
std::string Match(std::string_view text, std::vector<Entry> entries,
                  std::vector<std::uint8_t> marks = {}) {
  StringSearchRequest request;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    request.text[i] = entries[i].text;
    request.colour[i] = entries[i].colour;
  }
  StringSearchState state;
  EXPECT_EQ(ConfirmStringSearch(request, state), std::nullopt);
  const auto bytes = Bytes(text);
  // Presetting every byte to 0xFF means an expected 0 can only come from MatchStrings writing that
  // byte.
  if (marks.empty()) marks.assign(bytes.size(), 0xFF);  // stale marks must be cleared
  MatchStrings(bytes, marks, state);
  return Dump(marks);
}

TEST(StringSearch, Matching) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Entry> entries;
    std::string marks;
  };
  // Matches are taken left to right without overlap: "aaa" over "aaaa" takes bytes 0 to 2, and the
  // one byte left cannot hold another match. In "abc", byte b is covered by both strings, so its 9
  // is the blue string's 8 plus the red string's 1.
  const Case cases[] = {
      {"matches of one string do not overlap", "aaaa", {{"aa", kRed}}, "1111"},
      {"the rest after a match is too short", "aaaa", {{"aaa", kRed}}, "1110"},
      {"different strings combine bits", "abc", {{"ab", kBlue}, {"bc", kRed}}, "891"},
      {"case matters", "a", {{"A", kRed}}, "0"},
      {"a string longer than the text", "ab", {{"abc", kRed}}, "00"},
      {"every colour 通常色 clears all marks", "abab", {{"ab", 0}, {"b", 0}}, "0000"},
      {"a single byte is searched", "xyx", {{"x", kPurple}}, "202"},
      {"NUL compares like any byte", std::string("\0\xa0\0", 3), {{std::string("\xa0\0", 2), kRed}}, "011"},
      {"only-space string is not searched", "a  b", {{"  ", kRed}}, "0000"},
      {"leading spaces stay", "x  ab", {{"  ab   ", kRed}}, "01111"},
  };
  for (const auto& c : cases) EXPECT_EQ(Match(c.text, c.entries), c.marks) << c.name;
}

// An occurrence stands on whole characters: it neither starts on the second byte of a
// double-byte character nor ends on the first. Characters are read from each row start.
TEST(StringSearch, MatchesNeverSplitADoubleByteCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::string pattern;
    std::vector<std::int32_t> rowStarts;
    std::string marks;
  };
  // 82 A0 is "あ", 83 41 is "アA"'s first character "ア" (0x8341), 88 9F "亜".
  const Case cases[] = {
      {"starts on a trail byte", "\x82\xa0\xa0", "\xa0", {}, "001"},
      {"trail byte of ア is A", "\x83\x41" "A", "A", {}, "001"},
      {"straddles two characters", "\x88\x9f\x88\x9f", "\x9f\x88", {}, "0000"},
      {"ends on a lead byte", "x\x88\x9f", "x\x88", {}, "000"},
      {"a real double-byte occurrence", "a\x88\x9f\x82\xa0", "\x88\x9f", {}, "01100"},
      {"after a lone lead byte a new row starts afresh", "\x88" "A\x88\x9f", "A", {1}, "0100"},
      {"without the row start the lone lead takes A", "\x88" "A\x88\x9f", "A", {}, "0000"},
      {"ASCII untouched", "abab", "ab", {0, 2}, "1111"},
  };
  for (const auto& c : cases) {
    StringSearchState state;
    // The state is filled directly instead of confirmed, so the pattern is not trimmed; only entry
    // 0 has a colour.
    std::copy(c.pattern.begin(), c.pattern.end(), state.SearchText[0].begin());
    state.SearchLength[0] = static_cast<std::int32_t>(c.pattern.size());
    state.SearchColour[0] = kRed;
    const auto bytes = Bytes(c.text);
    std::vector<std::uint8_t> marks(bytes.size(), 0);
    // With an empty rowStarts, characters are paired only from offset 0. That is why the lone 0x88
    // swallows the following A in the case without a row start.
    MatchStrings(bytes, marks, state, c.rowStarts);
    EXPECT_EQ(Dump(marks), c.marks) << c.name;
  }
}

TEST(StringSearch, DrawingShowsTheLowestBit) {
  // Text abc, ab in blue and bc in red: a blue, b and c red.
  const auto bytes = Bytes("abc");
  std::vector<std::uint8_t> marks(3);
  StringSearchState state;
  // A request holds four texts and four colours; empty texts with colour 0 take no part.
  ASSERT_EQ(ConfirmStringSearch({{"ab", "bc", "", ""}, {kBlue, kRed, 0, 0}}, state), std::nullopt);
  MatchStrings(bytes, marks, state);
  // Maps a mark through HighlightClass to the palette. Byte b carries both bits (9), yet draws
  // red, the colour of the lower bit.
  const auto colour = [&](std::size_t k) {
    return platform::HighlightColour[static_cast<std::size_t>(platform::HighlightClass(marks[k]))];
  };
  EXPECT_EQ(colour(0), platform::Rgb(0, 0, 255));
  EXPECT_EQ(colour(1), platform::Rgb(255, 0, 0));
  EXPECT_EQ(colour(2), platform::Rgb(255, 0, 0));
}

TEST(StringSearch, MarksShorterThanTextAreNeverOverrun) {
  // The text has a second "ab" at 2 and 3, but only index 2 fits in the three marks, so nothing is
  // written past the end.
  EXPECT_EQ(Match("abab", {{"ab", kRed}}, std::vector<std::uint8_t>(3, 0xFF)), "110");
}

// Trimming cuts to 20 bytes before dropping trailing spaces. So twenty y's followed by "   z" keep
// only the y's, and a double-byte character at bytes 19 and 20 keeps its lead byte alone.
TEST(StringSearch, TrimmingKeepsTwentyBytes) {
  struct Case {
    std::string typed, stored;
  };
  const Case cases[] = {
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},  // 21 bytes typed
      {"ab   ", "ab"},
      {"  ab", "  ab"},
      {"   ", ""},
      {"a b", "a b"},
      {std::string(19, 'x') + "\x82\xa0", std::string(19, 'x') + "\x82"},  // splits a kanji
      {std::string(20, 'y') + "   z", std::string(20, 'y')},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSearchText(c.typed), c.stored) << c.typed;
}

TEST(StringSearch, ConfirmRefusesAColourWithoutTextButKeepsColours) {
  StringSearchState state;
  ASSERT_EQ(ConfirmStringSearch({{"keep", "", "", ""}, {kRed, 0, 0, 0}}, state), std::nullopt);
  // Entry 3 has a colour but no text, so the whole confirm is refused. The message counts entries
  // from 1.
  const auto refused = ConfirmStringSearch({{"new", "", "", ""}, {kBlue, 0, kPurple, 0}}, state);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->text, "未定義キャラクタがあります。（3 行目）");  // names the entry to mend
  EXPECT_EQ(refused->caption, kCaptionConfirm);
  // Colours are taken even from a refused request, while the texts stay those of the last
  // successful confirm.
  EXPECT_EQ(state.SearchColour, (std::array<std::int32_t, 4>{kBlue, 0, kPurple, 0}));
  EXPECT_EQ(state.Text(0), "keep");  // texts are stored only on success
  EXPECT_EQ(state.SearchLength[0], 4);
  // A stored text is NUL-terminated right after its length.
  EXPECT_EQ(state.SearchText[0][4], '\0');
}

TEST(StringSearch, CancelKeepsTextsAndOtherBits) {
  StringSearchState state;
  ASSERT_EQ(ConfirmStringSearch({{"ab", "", "", ""}, {kRed, 0, 0, 0}}, state), std::nullopt);
  std::vector<std::uint8_t> marks = {0x1F, 0x21, 0x00};
  // Cancel clears only the low four bits of each mark, so 0x1F becomes 0x10 and 0x21 becomes 0x20.
  // It zeroes the colours but keeps the texts.
  CancelStringSearch(marks, state);
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0x10, 0x20, 0x00}));
  EXPECT_EQ(state.SearchColour, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(state.Text(0), "ab");
}

}  // namespace
}  // namespace tyld::search

namespace tyld::search {
namespace {

// Hits are runs of highlighted bytes: touching occurrences make one, any highlight bit counts.
TEST(StringSearch, StepsThroughHitsBothWaysAndStopsAtTheEnds) {
  //                                  0  1  2  3  4  5  6  7  8  9
  const std::vector<std::uint8_t> marks{1, 1, 0, 0, 2, 3, 0x10, 0, 4, 4};
  // The runs are 0..1, 4..5 (marks 2 and 3 join) and 8..9; the 0x10 at index 6 is not counted.
  EXPECT_EQ(CountTextHits(marks), 3);
  EXPECT_EQ(CountTextHits(std::vector<std::uint8_t>(5, 0x10)), 0);  // not a search highlight
  const struct {
    std::int64_t from;
    bool forward;
    std::optional<TextHit> hit;
  } cases[] = {
      {0, true, TextHit{0, 2}},   {1, true, TextHit{4, 6}},   {5, true, TextHit{8, 10}},
      {9, true, std::nullopt},    {-3, true, TextHit{0, 2}},  {9, false, TextHit{8, 10}},
      {7, false, TextHit{4, 6}},  {3, false, TextHit{0, 2}},  {-1, false, std::nullopt},
      {99, false, TextHit{8, 10}}, {99, true, std::nullopt},
  };
  // A hit is the half-open run [start, end). Forward, from 0 finds 0..2, from 1 skips to 4..6, and
  // from -3 starts at the beginning. Backward, from 7 finds 4..6 and from 99 finds the last run;
  // nothing lies below -1.
  for (const auto& c : cases) EXPECT_EQ(StepToTextHit(marks, c.from, c.forward), c.hit) << c.from << " " << c.forward;
  EXPECT_EQ(StepToTextHit(std::span<const std::uint8_t>{}, 0, true), std::nullopt);
}

}  // namespace
}  // namespace tyld::search
