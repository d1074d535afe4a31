#include "platform/encoding_detection.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/codepage.h"

namespace tyld::platform {
namespace {

namespace cp = codepage;
using Bytes = std::span<const std::uint8_t>;

bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

std::uint8_t Lower(std::uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b - 'A' + 'a') : b; }

// Position of `word` (lower case) in s from `from` on, any case; s.size() when absent.
std::size_t Find(Bytes s, std::size_t from, std::string_view word) {
  const auto it = std::search(s.begin() + static_cast<std::ptrdiff_t>(std::min(from, s.size())), s.end(),
                              word.begin(), word.end(),
                              [](std::uint8_t a, char b) { return Lower(a) == static_cast<std::uint8_t>(b); });
  return static_cast<std::size_t>(it - s.begin());
}

// The encoding named right after s[at] (spaces and one quote skipped).
std::optional<TextEncoding> NameAt(Bytes s, std::size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '"' || s[at] == '\'')) ++at;
  std::size_t end = at;
  auto nameByte = [](std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '-' || b == '_';
  };
  while (end < s.size() && end - at < 40 && nameByte(s[end])) ++end;
  return EncodingFromName({reinterpret_cast<const char*>(s.data() + at), end - at});
}

// A charset the text names: an HTML/XML declaration anywhere in the head, or a coding
// line ("coding: euc-jp", "coding=utf-8") in the first two lines.
std::optional<TextEncoding> DeclaredEncoding(Bytes s) {
  for (std::string_view key : {"charset=", "encoding="}) {
    for (std::size_t at = Find(s, 0, key); at < s.size(); at = Find(s, at + 1, key))
      if (auto e = NameAt(s, at + key.size())) return e;
  }
  std::size_t lines = 0;
  std::size_t end = 0;
  while (end < s.size() && lines < 2) lines += s[end++] == '\n' ? 1 : 0;
  const Bytes top = s.first(end);
  for (std::size_t at = Find(top, 0, "coding"); at < top.size(); at = Find(top, at + 1, "coding")) {
    const std::size_t sep = at + 6;
    if (sep < top.size() && (top[sep] == ':' || top[sep] == '='))
      if (auto e = NameAt(top, sep + 1)) return e;
  }
  return std::nullopt;
}

// True for ISO-2022-JP: designations present and no eight-bit bytes but half-width kana.
bool HasJisEscapes(Bytes s) {
  bool escape = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::uint8_t b = s[i];
    if (b >= 0x80 && !InRange(b, 0xA1, 0xDF)) return false;
    if (b != 0x1B || i + 2 >= s.size()) continue;
    const std::uint8_t a = s[i + 1];
    const std::uint8_t c = s[i + 2];
    escape = escape || (a == '$' && (c == 'B' || c == '@' || c == '(')) || (a == '(' && (c == 'J' || c == 'I'));
  }
  return escape;
}

// How the head reads as each eight-bit encoding.
struct Reading {
  bool valid = true;
  std::size_t chars = 0;      // non-ASCII characters
  std::size_t kana = 0;       // EUC: kana rows and half-width kana; SJIS: half-width kana
  std::size_t commaDots = 0;  // SJIS: half-width "､" and "･", what EUC kana rows read as
  bool twoByte = false;       // UTF-8: a two-byte sequence (Latin, Greek, Cyrillic...)
  bool outsideCp932 = false;  // UTF-8: a character code page 932 lacks
};

Reading ReadShiftJis(Bytes s, bool whole) {
  Reading r;
  for (std::size_t i = 0; i < s.size() && r.valid; ++i) {
    const std::uint8_t b = s[i];
    if (b < 0x80) continue;
    ++r.chars;
    if (cp::IsLeadByte(b)) {
      if (i + 1 >= s.size()) {
        r.valid = !whole;
      } else {
        r.valid = cp::DecodePair(b, s[i + 1]) != 0;
        ++i;
      }
    } else {
      r.valid = cp::DecodeByte(b) != 0;
      ++r.kana;
      r.commaDots += b == 0xA4 || b == 0xA5 ? 1 : 0;
    }
  }
  return r;
}

Reading ReadEuc(Bytes s, bool whole) {
  Reading r;
  for (std::size_t i = 0; i < s.size() && r.valid; ++i) {
    const std::uint8_t b = s[i];
    if (b < 0x80) continue;
    ++r.chars;
    const std::size_t len = b == 0x8F ? 3 : (b == 0x8E || InRange(b, 0xA1, 0xFE)) ? 2 : 0;
    if (len == 0) {
      r.valid = false;
    } else if (i + len > s.size()) {
      r.valid = !whole;
      break;
    } else if (b == 0x8E) {
      r.valid = InRange(s[i + 1], 0xA1, 0xDF);
      ++r.kana;
    } else if (b == 0x8F) {
      r.valid = InRange(s[i + 1], 0xA1, 0xFE) && InRange(s[i + 2], 0xA1, 0xFE);
    } else {
      // The pair must be a character: half-width Shift-JIS read as EUC-JP soon is not.
      const std::uint8_t row = b & 0x7F;
      const std::uint8_t cell = s[i + 1] & 0x7F;
      const auto lead = static_cast<std::uint8_t>(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
      const auto trail =
          static_cast<std::uint8_t>(cell + ((row & 1) != 0 ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E));
      r.valid = InRange(s[i + 1], 0xA1, 0xFE) && cp::DecodePair(lead, trail) != 0;
      r.kana += b == 0xA4 || b == 0xA5 ? 1 : 0;
    }
    i += len - 1;
  }
  return r;
}

Reading ReadUtf8(Bytes s, bool whole) {
  Reading r;
  for (std::size_t i = 0; i < s.size() && r.valid;) {
    const std::uint8_t b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = InRange(b, 0xC2, 0xDF) ? 2 : InRange(b, 0xE0, 0xEF) ? 3 : InRange(b, 0xF0, 0xF4) ? 4 : 0;
    const std::uint8_t lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    if (len == 0) {
      r.valid = false;
      break;
    }
    char32_t c = b & (0x7Fu >> len);
    for (std::size_t k = 1; k < len && r.valid; ++k) {
      if (i + k >= s.size()) {
        r.valid = !whole;
        return r;
      }
      r.valid = InRange(s[i + k], k == 1 ? lo : 0x80, k == 1 ? hi : 0xBF);
      c = (c << 6) | (s[i + k] & 0x3Fu);
    }
    ++r.chars;
    r.twoByte = r.twoByte || len == 2;
    r.outsideCp932 = r.outsideCp932 || c > 0xFFFF || cp::Encode(static_cast<char16_t>(c)) < 0;
    i += len;
  }
  return r;
}

// How Japanese the head reads as UTF-16 of one byte order: the number of ASCII, kana and
// full-width units, or nothing when units no text holds (controls, unpaired surrogates,
// private use, scripts Japanese text does not mix in) pass one in fifty, or when those units
// and the kanji of code page 932 are not the most (a few bytes of Shift-JIS with a NUL or a
// bad pair read as UTF-16 are mostly rare ideographs and symbols). Two units are too few to
// tell from a few eight-bit bytes.
std::optional<std::size_t> Utf16Score(Bytes s, bool le) {
  const std::size_t units = s.size() / 2;
  if (units < 3) return std::nullopt;
  std::size_t strong = 0;
  std::size_t kanji = 0;
  std::size_t bad = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint8_t x = s[2 * i];
    const std::uint8_t y = s[2 * i + 1];
    const char32_t u = le ? x | (y << 8) : (x << 8) | y;
    if (u >= 0xD800 && u <= 0xDBFF) {
      const bool pairEnds = i + 1 < units;
      const char32_t next = pairEnds ? (le ? s[2 * i + 2] | (s[2 * i + 3] << 8) : (s[2 * i + 2] << 8) | s[2 * i + 3]) : 0xDC00;
      bad += next >= 0xDC00 && next <= 0xDFFF ? 0 : 1;
      ++i;
    } else if (u == '\t' || u == '\n' || u == '\r' || u == '\f' || (u >= 0x20 && u <= 0x7E) ||
               (u >= 0x3000 && u <= 0x30FF) || (u >= 0xFF01 && u <= 0xFF9F)) {
      ++strong;
    } else if (u >= 0x4E00 && u <= 0x9FFF && cp::Encode(static_cast<char16_t>(u)) >= 0) {
      ++kanji;
    } else if (!((u >= 0xA0 && u <= 0x24F) || (u >= 0x370 && u <= 0x4FF) || (u >= 0x2000 && u <= 0x2BFF) ||
                 (u >= 0x3100 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
                 (u >= 0xFFA0 && u <= 0xFFEF) || u == 0xFEFF)) {
      ++bad;
    }
  }
  if (bad * 50 > units || (strong + kanji) * 2 <= units) return std::nullopt;
  return strong;
}

// The byte order that reads as Japanese text, if one does.
std::optional<TextEncoding> Utf16Order(Bytes s, bool whole) {
  if (whole && s.size() % 2 != 0) return std::nullopt;
  const auto le = Utf16Score(s, true);
  const auto be = Utf16Score(s, false);
  if (le && (!be || *le >= *be)) return TextEncoding::Utf16Le;
  if (be) return TextEncoding::Utf16Be;
  return std::nullopt;
}

bool ValidIn(TextEncoding e, Bytes s, bool whole) {
  switch (e) {
    case TextEncoding::ShiftJis: return ReadShiftJis(s, whole).valid;
    case TextEncoding::EucJp: return ReadEuc(s, whole).valid;
    case TextEncoding::Iso2022Jp: return HasJisEscapes(s);
    case TextEncoding::Utf8: return ReadUtf8(s, whole).valid;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: return false;  // a declaration in ASCII is not UTF-16 text
  }
  return false;
}

}  // namespace

DetectedEncoding DetectEncoding(Bytes head, bool whole) {
  head = head.first(std::min(head.size(), kDetectionBytes));
  whole = whole && head.size() < kDetectionBytes;
  if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return {TextEncoding::Utf8, 3};
  if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xFE) return {TextEncoding::Utf16Le, 2};
  if (head.size() >= 2 && head[0] == 0xFE && head[1] == 0xFF) return {TextEncoding::Utf16Be, 2};

  const bool zeros = std::find(head.begin(), head.end(), 0) != head.end();
  if (!zeros) {
    if (const auto declared = DeclaredEncoding(head); declared && ValidIn(*declared, head, whole))
      return {*declared};
    if (HasJisEscapes(head)) return {TextEncoding::Iso2022Jp};
  } else if (const auto order = Utf16Order(head, whole)) {
    // No eight-bit encoding has zero bytes in text.
    return {*order};
  }

  if (std::none_of(head.begin(), head.end(), [](std::uint8_t b) { return b >= 0x80; })) return {};
  const Reading sjis = ReadShiftJis(head, whole);
  const Reading euc = ReadEuc(head, whole);
  const Reading utf8 = ReadUtf8(head, whole);
  // Good Shift-JIS or EUC-JP only looks like UTF-8 by chance when it decodes to short
  // sequences or to characters the Japanese code page lacks.
  if (utf8.valid && !((utf8.twoByte || utf8.outsideCp932) && (sjis.valid || euc.valid))) return {TextEncoding::Utf8};
  if (euc.valid && !sjis.valid) return {TextEncoding::EucJp};
  if (euc.valid) {
    // EUC-JP prose is one fifth kana or more, and read as Shift-JIS it turns into
    // half-width katakana strewn with "､" and "･" (its kana rows' lead bytes); real
    // half-width text uses those two far more sparingly.
    const bool kanaLike = euc.kana * 5 >= euc.chars;
    const bool sjisOdd = sjis.kana == 0 || sjis.commaDots * 5 >= sjis.kana;
    if (kanaLike && sjisOdd) return {TextEncoding::EucJp};
  }
  if (!sjis.valid && !euc.valid && !utf8.valid)
    if (const auto order = Utf16Order(head, whole)) return {*order};
  return {};
}

}  // namespace tyld::platform
