/*
 * Drives the binary screen's byte search. Confirming the dialog fills ByteSearchState, MatchBytes
 * turns that state into Highlights, and CancelByteSearch undoes both. StepToMarkedByte walks the
 * marks with FindMarkedByte for F3 and Shift+F3, and the title text comes from the state alone.
 */
#include "search/byte_search.h"

#include <algorithm>
#include <vector>

#include "search/colour_index.h"
#include "search/hex_text.h"
#include "search/mark_ops.h"

namespace tyld::search {

std::optional<Notice> ConfirmByteSearch(const ByteSearchRequest& request, ByteSearchState& state) {
  state.ByteColour = request.colour;
  for (int i = 0; i < kByteSearchEntries; ++i) {
    // On refusal, SearchByte and ByteSearchActive keep their earlier values, although the new
    // colours are already stored.
    if (request.colour[i] != 0 && request.text[i].empty()) return kUndefinedCharacter;
  }
  bool active = false;
  for (int i = 0; i < kByteSearchEntries; ++i) {
    // Texts with colour 0 are parsed and stored too; only the colours set the flag.
    state.SearchByte[i] = ParseHexByte(request.text[i]);
    active = active || request.colour[i] != 0;
  }
  state.ByteSearchActive = active ? 1 : 0;
  return std::nullopt;
}

void MatchBytes(Highlights& marks, const ByteSearchState& state) {
  marks.Clear();
  marks.bytes = true;
  marks.values = state.SearchByte;
  for (int i = 0; i < kByteSearchEntries; ++i) marks.bits[i] = HighlightBit(state.ByteColour[i]);
}

void CancelByteSearch(Highlights& marks, ByteSearchState& state) {
  state.ByteSearchActive = 0;
  state.ByteColour.fill(0);
  marks.Clear();
}

std::string ByteSearchTitle(const ByteSearchState& state) {
  if (state.ByteSearchActive != 1) return {};
  std::string title = "ﾊﾞｲﾄｻｰﾁ中 [";
  for (int i = 0; i < kByteSearchEntries; ++i) {
    if (state.ByteColour[i] != 0) title += HexByteText(state.SearchByte[i]) + " h";
  }
  return title + "]";
}

HitStep StepToMarkedByte(const Highlights& marks, const ByteReader& read, std::int64_t length,
                         std::int64_t from, bool forward, const NextDataFinder& nextData,
                         std::optional<bool> anyMarked) {
  if (!marks.Any() || length <= 0) return {};
  // A start outside the data skips the step and goes straight to telling the two misses apart.
  if (forward ? from < length : from >= 0) {
    const std::int64_t hit = FindMarkedByte(marks, read, nextData, length, from, forward);
    if (hit >= 0) return {HitStep::Result::Found, hit};
  }
  // Only a miss asks whether there is any hit at all.
  if (!anyMarked) anyMarked = FindMarkedByte(marks, read, nextData, length, 0, true) >= 0;
  return {*anyMarked ? HitStep::Result::NoneFurther : HitStep::Result::NoneAtAll, 0};
}

}  // namespace tyld::search
