/*
 * Checks that StringMatcher, fed a text in contiguous pieces with the row starts inside each
 * piece, returns from Finish the same MarkRuns that MatchStrings writes as marks over the whole
 * text at once. RunsOf turns the whole-text marks into runs, and they are compared under fixed and
 * random cuts. The run forms of counting, stepping and filling marks are checked against their
 * mark-array forms. Feed's refusal of pieces that do not follow, and the fresh start after Finish,
 * are checked too.
 */
#include "search/string_matcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "bytes.h"

namespace tyld::search {
namespace {

using testing::Bytes;
using testing::Dump;

// Used as colours in the search states; the run of the red string "ab" comes back with bits 1.
constexpr int kRed = 1, kPurple = 2, kBlue = 4;

// Entry i of the state takes the i-th pair's bytes, length and colour. Entries past the list are
// left as constructed, and each text must fit its SearchText slot.
StringSearchState Strings(const std::vector<std::pair<std::string, int>>& entries) {
  StringSearchState state;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [text, colour] = entries[i];
    std::copy(text.begin(), text.end(), state.SearchText[i].begin());
    state.SearchLength[i] = static_cast<std::int32_t>(text.size());
    state.SearchColour[i] = colour;
  }
  return state;
}

// The runs of the search bits in whole-text marks.
std::vector<MarkRun> RunsOf(const std::vector<std::uint8_t>& marks) {
  // Consecutive bytes join one run only while their search bits are equal: marks 0 1 1 0 0 2 3
  // give {1,3,1}, {5,6,2}, {6,7,3}. Upper bits are ignored, and an unmarked byte ends a run.
  std::vector<MarkRun> runs;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const auto bits = static_cast<std::uint8_t>(marks[k] & 0x0F);
    if (bits == 0) continue;
    const auto at = static_cast<std::int64_t>(k);
    if (!runs.empty() && runs.back().end == at && runs.back().bits == bits) {
      ++runs.back().end;
    } else {
      runs.push_back({at, at + 1, bits});
    }
  }
  return runs;
}

std::vector<std::uint8_t> WholeTextMarks(const std::vector<std::uint8_t>& text, const StringSearchState& state,
                                         const std::vector<std::int64_t>& rowStarts) {
  // MatchStrings takes its row starts as 32-bit values, so the 64-bit starts are narrowed here.
  const std::vector<std::int32_t> rows(rowStarts.begin(), rowStarts.end());
  std::vector<std::uint8_t> marks(text.size());
  MatchStrings(text, marks, state, rows);
  return marks;
}

// Feeds the text in pieces of the sizes `pieceSize` gives, each with its row starts.
std::vector<MarkRun> MatchInPieces(const std::vector<std::uint8_t>& text, const StringSearchState& state,
                                   const std::vector<std::int64_t>& rowStarts,
                                   const std::function<std::size_t()>& pieceSize) {
  StringMatcher matcher(state);
  std::size_t at = 0, row = 0;
  while (at < text.size()) {
    const std::size_t n = std::min(pieceSize(), text.size() - at);
    // Row starts are handed out in order, each to the piece holding it: with starts {2, 3, 4} and
    // 3-byte pieces, [0,3) gets {2} and [3,6) gets {3, 4}.
    std::size_t rowEnd = row;
    while (rowEnd < rowStarts.size() && rowStarts[rowEnd] < static_cast<std::int64_t>(at + n)) ++rowEnd;
    // Pieces here always follow one another, so every Feed must accept.
    EXPECT_TRUE(matcher.Feed(static_cast<std::int64_t>(at), std::span(text).subspan(at, n),
                             std::span(rowStarts).subspan(row, rowEnd - row)));
    at += n;
    row = rowEnd;
  }
  return matcher.Finish();
}

// Every way of cutting the text gives the runs of the whole-text marks.
void ExpectSameAsWholeText(const std::vector<std::uint8_t>& text, const StringSearchState& state,
                           const std::vector<std::int64_t>& rowStarts, const std::string& name) {
  const auto expected = RunsOf(WholeTextMarks(text, state, rowStarts));
  // A fixed seed keeps the random cuts the same on every run, so a failure repeats.
  std::mt19937 rng(7);
  const std::pair<const char*, std::function<std::size_t()>> cuts[] = {
      {"1-byte pieces", [] { return std::size_t{1}; }},
      {"3-byte pieces", [] { return std::size_t{3}; }},
      {"random pieces", [&] { return std::size_t{1} + rng() % 48; }},
      {"whole text", [&] { return text.size(); }},
  };
  for (const auto& [cut, size] : cuts) EXPECT_EQ(MatchInPieces(text, state, rowStarts, size), expected) << name << ", " << cut;
}

TEST(StringMatcher, FindsWhatTheWholeTextSearchMarks) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, int>> strings;
    std::vector<std::int64_t> rowStarts;
  };
  // 82 A0 "あ", 82 A2 "い", 83 41 "ア", 88 9F "亜", 83 83 "ャ" (both bytes can lead).
  const std::string longLeadRow = std::string(300, '\x83');
  // Bytes 0x82, 0x83 and 0x88 begin two-byte characters, so these cases put hits on trail bytes,
  // on a lead byte at a text or row end, and across row starts, where whole-text and piecewise
  // matching could differ.
  const Case cases[] = {
      {"one string never overlaps itself", "aaaaaaa", {{"aa", kRed}}, {}},
      {"overlapping strings combine bits", "xabcabcx", {{"ab", kBlue}, {"bc", kRed}}, {}},
      {"strings sharing a colour", "abcab", {{"ab", kRed}, {"bc", kRed}}, {}},
      {"touching hits of different strings", "abcd", {{"ab", kRed}, {"cd", kPurple}}, {}},
      {"not searched: no colour", "abab", {{"ab", 0}, {"b", kRed}}, {}},
      {"Japanese pairs", "\x82\xa0\x82\xa2\x82\xa0\x82\xa2", {{"\x82\xa2", kRed}, {"\xa0\x82", kBlue}}, {}},
      {"starts on a trail byte", "\x82\xa0\xa0\x83\x41" "A", {{"\xa0", kRed}, {"A", kBlue}}, {}},
      {"ends on a lead byte", "x\x88\x9fx\x88", {{"x\x88", kRed}}, {}},
      {"a lead byte ending the text is whole", "ab\x88", {{"b\x88", kRed}}, {}},
      {"runs from one row into the next", "abcdef", {{"cd", kRed}, {"bcde", kPurple}}, {2, 3, 4}},
      {"a lone lead before a row start", "\x88" "A\x88\x9f" "A", {{"A", kRed}, {"\x88" "A", kBlue}}, {1, 3}},
      {"a long row of lead-valued bytes", "a" + longLeadRow + "\x9f",
       {{"\x83\x83", kRed}, {"\x83\x9f", kBlue}, {"a\x83\x83\x83", kPurple}}, {}},
      {"the same row cut into rows", "a" + longLeadRow + "\x9f", {{"\x83\x83", kRed}, {"\x83\x9f", kBlue}}, {2, 150, 151}},
      {"twenty-byte strings", std::string(45, 'q') + "\x82\xa0" + std::string(30, 'q'),
       {{std::string(20, 'q'), kRed}, {std::string(19, 'q') + "\x82", kBlue}}, {7}},
  };
  for (const auto& c : cases) ExpectSameAsWholeText(Bytes(c.text), Strings(c.strings), c.rowStarts, c.name);
}

// Texts of bytes that make every kind of character trap, with random rows and strings.
TEST(StringMatcher, FindsWhatTheWholeTextSearchMarksOnRandomTexts) {
  const std::uint8_t alphabet[] = {'a', 'b', 0x82, 0xA0, 0x83, 0x9F, 0xE0, 0x41};
  std::mt19937 rng(12345);
  const auto byte = [&] { return alphabet[rng() % sizeof alphabet]; };
  for (int round = 0; round < 300; ++round) {
    // Texts hold up to 199 bytes, and each position after the first starts a row at odds of 1 in
    // 12.
    std::vector<std::uint8_t> text(rng() % 200);
    for (auto& b : text) b = byte();
    std::vector<std::int64_t> rows;
    for (std::size_t k = 1; k < text.size(); ++k)
      if (rng() % 12 == 0) rows.push_back(static_cast<std::int64_t>(k));
    std::vector<std::pair<std::string, int>> strings;
    for (int i = 0; i < 4; ++i) {
      // The first three strings hold 1 to 4 bytes and the last up to 20; colours 0 to 4 leave some
      // strings unsearched.
      std::string s(1 + rng() % (i == 3 ? 20 : 4), 'a');
      for (auto& ch : s) ch = static_cast<char>(byte());
      strings.emplace_back(s, static_cast<int>(rng() % 5));
    }
    ExpectSameAsWholeText(text, Strings(strings), rows, "round " + std::to_string(round));
  }
}

TEST(StringMatcher, RefusesAPieceThatDoesNotFollowAndStartsAfreshAfterFinish) {
  StringMatcher matcher(Strings({{"ab", kRed}}));
  const auto piece = Bytes("xa");
  // The next piece must start at 12, the end of "xa". Refused pieces change nothing, so the "a" at
  // 11 still joins the "b" fed at 12 into the run [11,13).
  ASSERT_TRUE(matcher.Feed(10, piece, {}));
  EXPECT_FALSE(matcher.Feed(13, Bytes("b"), {}));  // a gap
  EXPECT_FALSE(matcher.Feed(11, Bytes("b"), {}));  // an overlap
  ASSERT_TRUE(matcher.Feed(12, Bytes("b"), {}));
  EXPECT_EQ(matcher.Finish(), (std::vector<MarkRun>{{11, 13, 1}}));
  // Finish ends the text, so a new one may start again at 0.
  ASSERT_TRUE(matcher.Feed(0, Bytes("ab"), {}));
  EXPECT_EQ(matcher.Finish(), (std::vector<MarkRun>{{0, 2, 1}}));
  // With its only string uncoloured, the matcher has nothing to search.
  EXPECT_FALSE(StringMatcher(Strings({{"ab", 0}})).Searches());
}

// Counting, stepping and filling marks from the runs answer as the whole-text marks do.
TEST(MarkRuns, AnswerLikeTheMarks) {
  const std::vector<std::vector<std::uint8_t>> texts = {
      {},
      {0, 1, 1, 0, 0, 2, 3, 0, 4, 4},
      {1, 2, 4, 8, 1, 0, 0, 0, 2},  // one hit of touching runs
      {3, 3, 0, 3, 0},
  };
  for (const auto& marks : texts) {
    const auto runs = RunsOf(marks);
    EXPECT_EQ(CountTextHits(runs), CountTextHits(std::span<const std::uint8_t>(marks)));
    const auto size = static_cast<std::int64_t>(marks.size());
    // Starting points run from two before the text to one past its end, so out-of-range starts are
    // compared too.
    for (std::int64_t from = -2; from <= size + 1; ++from) {
      for (const bool forward : {true, false}) {
        EXPECT_EQ(StepToTextHit(runs, from, forward), StepToTextHit(std::span<const std::uint8_t>(marks), from, forward))
            << Dump(marks) << " from " << from << (forward ? " forward" : " back");
      }
    }
    for (std::int64_t first = 0; first <= size; ++first) {
      for (std::int64_t end = first; end <= size; ++end) {
        // FillMarks must replace the low four search bits and keep the upper ones, hence the
        // expected 0x30 joined with the mark.
        std::vector<std::uint8_t> window(static_cast<std::size_t>(end - first), 0x3F);  // stale search bits
        FillMarks(runs, first, window);
        for (std::size_t k = 0; k < window.size(); ++k)
          ASSERT_EQ(window[k], 0x30 | marks[static_cast<std::size_t>(first) + k]) << first << " " << k;
      }
    }
  }
}

}  // namespace
}  // namespace tyld::search
