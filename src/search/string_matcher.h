#pragma once
// The string search run over the visible text a piece at a time: the text never has to
// exist as a whole, and what is found is kept as mark runs (memory for the hits only).
// It finds exactly what MatchStrings marks on the whole text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/byte_finder.h"
#include "search/mark_runs.h"
#include "search/string_search.h"

namespace tyld::search {

class StringMatcher {
 public:
  // Takes the strings with a colour and a text; the others are not searched.
  explicit StringMatcher(const StringSearchState& state);

  // Whether any string takes part (else the runs are always empty).
  [[nodiscard]] bool Searches() const { return !patterns_.empty(); }
  // The strings searched.
  [[nodiscard]] std::vector<std::string_view> Strings() const {
    std::vector<std::string_view> texts(patterns_.size());
    std::transform(patterns_.begin(), patterns_.end(), texts.begin(), [](const Pattern& p) { return std::string_view(p.text); });
    return texts;
  }

  // The next piece of the text: its global offset, its bytes and the global offsets of the
  // rows that start inside it (ascending). The first piece starts the text (a character
  // starts there); each later one must start where the one before ended, else it is
  // refused (false) and nothing changes. Occurrences may run across pieces and rows.
  bool Feed(std::int64_t first, std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rowStarts);

  // The text has ended: the runs of all occurrences found. The matcher is then ready for
  // a new text.
  std::vector<MarkRun> Finish();

 private:
  struct Pattern {
    std::string text;
    std::uint8_t bit = 0;
    ByteFinder finder;
    std::int64_t scanFrom = 0;        // every start before this has been decided
    std::vector<std::int64_t> found;  // starts of the occurrences not yet swept, ascending
  };
  // The last bytes seen, which an occurrence may still start in, with whether each
  // starts a character; then, while a piece is taken in, the first bytes of the piece.
  struct Window {
    std::int64_t first = 0;
    std::size_t size = 0;
    std::array<std::uint8_t, 3 * kSearchTextBytes> bytes{};
    std::array<bool, 3 * kSearchTextBytes> charStart{};
  };

  void ScanWindow(std::int64_t startLimit, bool textEnds);
  void KeepTail(std::span<const std::uint8_t> bytes, std::span<const std::int64_t> rowStarts, bool startsChar);

  // Turns the occurrences found into runs up to `limit`: no occurrence can start before
  // it any more. The found lists then hold only what is not yet swept.
  void SweepTo(std::int64_t limit);
  void SweepDecided();
  void AddRun(std::int64_t first, std::int64_t end, std::uint8_t bits);

  std::vector<Pattern> patterns_;
  std::size_t longest_ = 0;
  bool started_ = false;
  std::int64_t end_ = 0;  // where the next piece must start
  Window window_;
  std::vector<MarkRun> runs_;
  unsigned inside_ = 0;        // the strings whose first found occurrence the sweep is inside
  std::int64_t sweptTo_ = 0;   // the runs are complete before this
};

}  // namespace tyld::search
