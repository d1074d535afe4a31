#pragma once
// tyld-render --find: the ASCII screen's string search from the command line, for scripts.
#include <cstdint>
#include <functional>
#include <string_view>

#include "ascii/ascii_screen.h"
#include "search/string_search.h"

namespace tyld::render {

// The string search's state for --find TEXT (the Shift-JIS bytes `text`).
search::StringSearchState FindState(std::string_view text);

// Searches the visible text of the screen's rows for the Shift-JIS bytes `text` as the
// string search does, and writes the number of hits, then "SHEET ROW" of each hit's
// first byte (both from 1; the row counts down the sheet's columns in turn), a line each.
// `rowsPerSheet` is the rows of one sheet. False when the text could not be read or
// `write` failed.
bool WriteHits(const ascii::AsciiScreen& screen, std::string_view text, std::int64_t rowsPerSheet,
               const std::function<bool(std::string_view)>& write);

}  // namespace tyld::render
