#include "binary/text_cells.h"

#include <algorithm>
#include <string>

#include "binary/binary_layout.h"
#include "binary/dump_lines.h"
#include "platform/text_decoder.h"

namespace tyld::binary {
namespace {

using platform::TextEncoding;

bool In(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

// The data as the text reads it.
struct TextBytes {
  const DataWindow& data;
  std::int64_t nulAt;
  std::int64_t length;
  [[nodiscard]] std::uint8_t At(std::int64_t at) const { return at == nulAt ? 0 : data.At(at); }
};

// One step of the column: a character of `length` bytes, or (bad) `length` bytes that make
// none.
struct Step {
  int length = 1;
  bool bad = false;
  bool crLf = false;
  bool byteOrderMark = false;  // no character of the text: blank cells
};

Step Bad(int length) { return {length, true}; }
Step Single(const TextBytes& d, std::int64_t at, std::int64_t avail) {
  const bool crLf = d.At(at) == 0x0D && avail > 1 && d.At(at + 1) == 0x0A;
  return {crLf ? 2 : 1, false, crLf};
}

Step Utf8Step(const TextBytes& d, std::int64_t at, std::int64_t avail) {
  const std::uint8_t b = d.At(at);
  if (b < 0x80) return Single(d, at, avail);
  if (at == 0 && avail >= 3 && b == 0xEF && d.At(1) == 0xBB && d.At(2) == 0xBF) return {3, false, false, true};
  int length = 0;
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (In(b, 0xC2, 0xDF)) length = 2;
  else if (In(b, 0xE0, 0xEF)) length = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
  else if (In(b, 0xF0, 0xF4)) length = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
  else return Bad(1);
  if (avail < length) return Bad(1);
  // The second byte's range rules out overlong forms and surrogates.
  if (!In(d.At(at + 1), lo, hi)) return Bad(1);
  for (int k = 2; k < length; ++k)
    if (!In(d.At(at + k), 0x80, 0xBF)) return Bad(1);
  return {length, false, false};
}

Step EucStep(const TextBytes& d, std::int64_t at, std::int64_t avail) {
  const std::uint8_t b = d.At(at);
  if (b < 0x80) return Single(d, at, avail);
  if (b == 0x8E) return avail >= 2 && In(d.At(at + 1), 0xA1, 0xDF) ? Step{2} : Bad(1);
  if (b == 0x8F)
    return avail >= 3 && In(d.At(at + 1), 0xA1, 0xFE) && In(d.At(at + 2), 0xA1, 0xFE) ? Step{3} : Bad(1);
  if (In(b, 0xA1, 0xFE)) return avail >= 2 && In(d.At(at + 1), 0xA1, 0xFE) ? Step{2} : Bad(1);
  return Bad(1);
}

unsigned Unit(const TextBytes& d, std::int64_t at, bool little) {
  const unsigned a = d.At(at);
  const unsigned b = d.At(at + 1);
  return little ? a | b << 8 : a << 8 | b;
}

// UTF-16 units begin at even offsets: a byte-order mark is one unit, so the pairing from
// the text's start is the pairing from the file's.
Step Utf16Step(const TextBytes& d, std::int64_t at, std::int64_t avail, bool little) {
  if (avail < 2) return Bad(static_cast<int>(avail));
  const unsigned u = Unit(d, at, little);
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (avail >= 4) {
      const unsigned v = Unit(d, at + 2, little);
      if (v >= 0xDC00 && v <= 0xDFFF) return {4};
    }
    return Bad(2);
  }
  if (u >= 0xDC00 && u <= 0xDFFF) return Bad(2);
  if (at == 0 && u == 0xFEFF) return {2, false, false, true};
  if (u == 0x0D && avail >= 4 && Unit(d, at + 2, little) == 0x0A) return {4, false, true};
  return {2};
}

Step StepAt(const TextBytes& d, TextEncoding e, std::int64_t at) {
  const std::int64_t avail = d.length - at;
  switch (e) {
    case TextEncoding::EucJp: return EucStep(d, at, avail);
    case TextEncoding::Utf16Le: return Utf16Step(d, at, avail, true);
    case TextEncoding::Utf16Be: return Utf16Step(d, at, avail, false);
    default: return Utf8Step(d, at, avail);
  }
}

// Where a character begins at or before `offset`, looking back no further than the
// look-back allows.
std::int64_t SyncPoint(const TextBytes& d, TextEncoding e, std::int64_t offset) {
  if (e == TextEncoding::Utf16Le || e == TextEncoding::Utf16Be) {
    // The unit before may be the first half of a surrogate pair.
    return std::max<std::int64_t>(0, (offset & ~std::int64_t{1}) - 2);
  }
  // An ASCII byte is never part of a longer EUC-JP or UTF-8 character, so the byte after
  // it begins one.
  const std::int64_t floor = std::max<std::int64_t>(0, offset - kTextLookBack);
  for (std::int64_t at = offset - 1; at >= floor; --at)
    if (d.At(at) < 0x80) return at + 1;
  return floor;
}

// A single byte of the converted text as the column shows it alone (as the Shift-JIS
// column does): itself when printable, "･" for ESC, else ".".
char Alone(std::uint8_t b) {
  if (b == 0x1B) return static_cast<char>(0xA5);
  const bool printable = In(b, 0x20, 0x7F) || In(b, 0xA0, 0xDF);
  return printable ? static_cast<char>(b) : '.';
}

}  // namespace

std::optional<ColumnText> ColumnEncoding(bool follow, TextEncoding text, std::int64_t nulAt) {
  if (!follow || text == TextEncoding::ShiftJis || text == TextEncoding::Iso2022Jp) return std::nullopt;
  return ColumnText{text, nulAt};
}

int TextCarryAt(const DataWindow& window, const ColumnText& text, std::int64_t offset) {
  if (offset <= 0 || offset >= window.length) return 0;
  const TextBytes data{window, text.nulAt, window.length};
  std::int64_t at = SyncPoint(data, text.encoding, offset);
  while (at < offset) at += StepAt(data, text.encoding, at).length;
  return static_cast<int>(at - offset);
}

void BuildTextCells(const DataWindow& window, const ColumnText& columnText, std::int64_t offset, int count,
                    std::int32_t crLfMark, int& carry, DumpLine& line) {
  const TextBytes data{window, columnText.nulAt, window.length};
  const TextEncoding encoding = columnText.encoding;
  DumpCell* cell = line.cells;
  auto blank = [&cell](int i) { *cell++ = DumpCell{static_cast<std::int8_t>(i), 1, {' ', 0}}; };
  int i = 0;
  for (; i < std::min(carry, count); ++i) blank(i);
  std::string text;
  while (i < count) {
    const Step step = StepAt(data, encoding, offset + i);
    if (step.bad) {
      // Bytes that make no character, each as the Shift-JIS column shows a byte that
      // begins none.
      for (int k = 0; k < step.length && i + k < count; ++k) *cell++ = DumpCell{static_cast<std::int8_t>(i + k), 1, {'.', 0}};
      i += step.length;
      continue;
    }
    DumpCell c{static_cast<std::int8_t>(i), 1, {'.', 0}};
    if (step.byteOrderMark) {
      c.text[0] = ' ';
    } else if (step.crLf) {
      const std::string_view mark = CrLfMark(crLfMark);
      c.len = 2;
      c.text[0] = mark[0];
      c.text[1] = mark[1];
    } else {
      std::uint8_t bytes[4];
      for (int k = 0; k < step.length; ++k) bytes[k] = data.At(offset + i + k);
      text = platform::DecodeText(encoding, {bytes, static_cast<std::size_t>(step.length)});
      if (text.size() == 1) {
        c.text[0] = Alone(static_cast<std::uint8_t>(text[0]));
      } else if (text.size() == 2 && step.length >= 2) {
        c.len = 2;
        c.text[0] = text[0];
        c.text[1] = text[1];
      }
    }
    *cell++ = c;
    // The rest of the character: blank cells under its other bytes, up to the line's end.
    for (int k = c.len; k < step.length && i + k < kLineBytes; ++k) blank(i + k);
    i += step.length;
  }
  carry = std::max(0, i - kLineBytes);
  line.cellCount = static_cast<std::int32_t>(cell - line.cells);
}

}  // namespace tyld::binary
