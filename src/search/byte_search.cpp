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
    if (request.colour[i] != 0 && request.text[i].empty()) return kUndefinedCharacter;
  }
  bool active = false;
  for (int i = 0; i < kByteSearchEntries; ++i) {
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
                         std::int64_t from, bool forward) {
  if (!marks.Any() || length <= 0) return {};
  // The marks of a piece at a time, computed from its bytes.
  constexpr std::int64_t kPiece = std::int64_t{1} << 20;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kPiece));
  std::vector<std::uint8_t> mk(static_cast<std::size_t>(kPiece));
  const auto marked = [](std::uint8_t m) { return (m & 0x0F) != 0; };
  // Marks of [at, at + n): false when nothing could be read there.
  auto piece = [&](std::int64_t at, std::int64_t n) {
    const std::int64_t got = read(at, std::span(bytes.data(), static_cast<std::size_t>(n)));
    if (got <= 0) return std::int64_t{0};
    MarkRange(marks, std::span(bytes.data(), static_cast<std::size_t>(got)), at, std::span(mk.data(), static_cast<std::size_t>(got)));
    return got;
  };
  if (forward) {
    for (std::int64_t at = std::max<std::int64_t>(from, 0); at < length;) {
      const std::int64_t got = piece(at, std::min(kPiece, length - at));
      if (got <= 0) break;
      const auto it = std::find_if(mk.begin(), mk.begin() + got, marked);
      if (it != mk.begin() + got) return {HitStep::Result::Found, at + (it - mk.begin())};
      at += got;
    }
  } else {
    for (std::int64_t end = std::min(from + 1, length); end > 0;) {
      const std::int64_t at = std::max<std::int64_t>(0, end - kPiece);
      const std::int64_t got = piece(at, end - at);
      if (got <= 0) break;
      for (std::int64_t k = got - 1; k >= 0; --k)
        if (marked(mk[static_cast<std::size_t>(k)])) return {HitStep::Result::Found, at + k};
      end = at;
    }
  }
  // Only a miss pays for looking at the whole data.
  HitStep step;
  for (std::int64_t at = 0; at < length;) {
    const std::int64_t got = piece(at, std::min(kPiece, length - at));
    if (got <= 0) break;
    if (std::any_of(mk.begin(), mk.begin() + got, marked)) return {HitStep::Result::NoneFurther, 0};
    at += got;
  }
  return step;
}

}  // namespace tyld::search
