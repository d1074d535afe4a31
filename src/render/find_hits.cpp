/*
 * Turns the ASCII screen's string search into command-line output. FindState fills the first
 * search slot with the text. WriteHits runs that search, takes the first byte of each hit, finds
 * its row, and writes the lines through the caller's callback.
 */
#include "render/find_hits.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ascii/row_scan.h"
#include "search/mark_runs.h"
#include "search/string_search.h"

namespace tyld::render {

search::StringSearchState FindState(std::string_view text) {
  search::StringSearchState state;
  // Text longer than the search slot is cut to kSearchTextBytes.
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(search::kSearchTextBytes));
  std::copy_n(text.begin(), length, state.SearchText[0].begin());
  state.SearchLength[0] = static_cast<std::int32_t>(length);
  state.SearchColour[0] = 1;
  return state;
}

bool WriteHits(const ascii::AsciiScreen& screen, std::string_view text, std::int64_t rowsPerSheet,
               const std::function<bool(std::string_view)>& write) {
  const std::optional<std::vector<search::MarkRun>> found = screen.FindStrings(FindState(text));
  if (!found) return false;
  const std::vector<search::MarkRun>& runs = *found;

  std::vector<std::int64_t> firsts;
  for (auto hit = search::StepToTextHit(runs, 0, true); hit; hit = search::StepToTextHit(runs, hit->end, true))
    firsts.push_back(hit->first);
  const std::vector<std::int64_t> rows = ascii::RowsOfVisible(screen.Source(), screen.Rows(), screen.Options(), firsts);
  // Lines go out about a megabyte at a time: millions of hits cost no call each.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string lines = std::to_string(firsts.size()) + "\n";
  // Zero or negative rows per sheet count as one. With 50 rows a sheet, row 120 is written as "3
  // 21".
  const std::int64_t perSheet = std::max<std::int64_t>(rowsPerSheet, 1);
  for (const std::int64_t row : rows) {
    lines += std::to_string(row / perSheet + 1) + " " + std::to_string(row % perSheet + 1) + "\n";
    if (lines.size() >= kChunk) {
      if (!write(lines)) return false;
      lines.clear();
    }
  }
  // Flushes the rest; with no hits, only the count line "0" is written.
  return write(lines);
}

}  // namespace tyld::render
