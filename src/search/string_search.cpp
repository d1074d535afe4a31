/*
 * Stores the dialog's search texts and colours, marks each string's occurrences in a byte text
 * with its colour bit, and reads hits back from those marks. ConfirmStringSearch fills the
 * StringSearchState that MatchStrings reads; CountTextHits and StepToTextHit then walk the marks
 * MatchStrings wrote. A hit is a maximal stretch of bytes with any of the low four mark bits set,
 * so adjacent occurrences of different strings count as one hit.
 */
#include "search/string_search.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"

#include "search/colour_index.h"
#include "search/byte_finder.h"
#include "search/mark_ops.h"

namespace tyld::search {

std::string TrimSearchText(std::string_view text) {
  // find_last_not_of gives npos for an empty or all-space text, which stores as empty; "ab  "
  // gives end 1 and keeps "ab".
  std::string_view kept = text.substr(0, kSearchTextBytes);
  const std::size_t end = kept.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(kept.substr(0, end + 1));
}

std::optional<Notice> ConfirmStringSearch(const StringSearchRequest& request,
                                          StringSearchState& state) {
  state.SearchColour = request.colour;
  for (int i = 0; i < kStringSearchEntries; ++i) {
    // Every entry is checked before any text is stored, so a refusal leaves all stored texts as
    // they were.
    if (request.colour[i] != 0 && request.text[i].empty()) return UndefinedCharacterAt(i + 1);
  }
  for (int i = 0; i < kStringSearchEntries; ++i) {
    const std::string kept = TrimSearchText(request.text[i]);
    // Zeroing first keeps the bytes past the new length at zero, so a shorter text leaves no tail
    // of the old one.
    state.SearchText[i].fill('\0');
    std::memcpy(state.SearchText[i].data(), kept.data(), kept.size());
    state.SearchLength[i] = static_cast<std::int32_t>(kept.size());
  }
  return std::nullopt;
}

Notice UndefinedCharacterAt(int entry) {
  return {kUndefinedCharacter.text + "（" + std::to_string(entry) + " 行目）", kCaptionConfirm};
}

namespace {
bool Highlighted(std::uint8_t mark) { return (mark & 0x0F) != 0; }
bool StartsHit(std::span<const std::uint8_t> marks, std::size_t p) {
  // A hit starts only where a highlighted byte follows an unhighlighted one or the start of the
  // marks.
  return Highlighted(marks[p]) && (p == 0 || !Highlighted(marks[p - 1]));
}
}  // namespace

std::int64_t CountTextHits(std::span<const std::uint8_t> marks) {
  std::int64_t hits = 0;
  for (std::size_t p = 0; p < marks.size(); ++p) hits += StartsHit(marks, p) ? 1 : 0;
  return hits;
}

std::optional<TextHit> StepToTextHit(std::span<const std::uint8_t> marks, std::int64_t from, bool forward) {
  const auto size = static_cast<std::int64_t>(marks.size());
  // Backward from beyond the end lands on size and then steps to the last byte: size 10, from 15
  // starts at 9.
  std::int64_t p = std::clamp<std::int64_t>(from, forward ? 0 : -1, size);
  if (!forward && p == size) --p;
  for (; p >= 0 && p < size; p += forward ? 1 : -1) {
    if (!StartsHit(marks, static_cast<std::size_t>(p))) continue;
    std::int64_t end = p + 1;
    while (end < size && Highlighted(marks[static_cast<std::size_t>(end)])) ++end;
    return TextHit{p, end};
  }
  return std::nullopt;
}

namespace {
// true at every second byte of a double-byte character.
std::vector<bool> TrailBytes(std::span<const std::uint8_t> text, std::span<const std::int32_t> rowStarts) {
  std::vector<bool> trail(text.size(), false);
  std::size_t next = 0;  // index into rowStarts
  for (std::size_t i = 0; i < text.size();) {
    while (next < rowStarts.size() && static_cast<std::size_t>(std::max(rowStarts[next], 0)) <= i) ++next;
    const std::size_t rowEnd =
        next < rowStarts.size() ? std::min(static_cast<std::size_t>(rowStarts[next]), text.size()) : text.size();
    // A lead byte on the last byte of a row or of the text has no trail byte and stands alone.
    if (platform::codepage::IsLeadByte(text[i]) && i + 1 < rowEnd) {
      trail[i + 1] = true;
      i += 2;
    } else {
      ++i;
    }
  }
  return trail;
}
}  // namespace

void MatchStrings(std::span<const std::uint8_t> text, std::span<std::uint8_t> marks,
                  const StringSearchState& state, std::span<const std::int32_t> rowStarts) {
  std::fill(marks.begin(), marks.end(), std::uint8_t{0});
  text = text.first(std::min(text.size(), marks.size()));
  std::vector<bool> trail;
  for (int i = 0; i < kStringSearchEntries; ++i) {
    const std::uint8_t bit = HighlightBit(state.SearchColour[i]);
    const std::string_view s = state.Text(i);
    if (bit == 0 || s.empty()) continue;
    // Built once, and only if some entry is actually searched.
    if (trail.empty()) trail = TrailBytes(text, rowStarts);
    const ByteFinder finder({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    for (std::size_t p = finder.Find(text, 0); p != ByteFinder::npos;) {
      const std::size_t end = p + s.size();
      // trail[end] means the occurrence's last byte is a lead byte whose trail lies outside it;
      // the search retries one byte later.
      if (trail[p] || (end < text.size() && trail[end])) {
        p = finder.Find(text, p + 1);  // half a character: no occurrence
        continue;
      }
      for (std::size_t k = p; k < end; ++k) marks[k] |= bit;
      p = finder.Find(text, end);
    }
  }
}

void CancelStringSearch(std::span<std::uint8_t> marks, StringSearchState& state) {
  state.SearchColour.fill(0);
  // 0x0F is the same mask Highlighted reads, so no hit remains afterwards.
  ClearMarkBits(marks, 0x0F);
}

}  // namespace tyld::search
