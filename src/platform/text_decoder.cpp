#include "platform/text_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>

#include "platform/codepage.h"

namespace tyld::platform {
namespace {

namespace cp = codepage;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kShiftOut = 0x0E;
constexpr std::uint8_t kShiftIn = 0x0F;
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

void PutCode(std::string& out, int code) {
  if (code < 0) code = cp::kSubstitute;
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

void PutSubstitute(std::string& out) { PutCode(out, cp::kSubstitute); }

void PutUnit(std::string& out, char32_t c) {
  PutCode(out, c <= 0xFFFF ? cp::Encode(static_cast<char16_t>(c)) : -1);
}

// The Shift-JIS pair of each JIS X 0208 row/cell pair (0x21..0x7E each), by (row - 0x21) *
// 94 + cell - 0x21, or the substitute where code page 932 has no character. The two codes
// are the same table laid out differently, so the NEC and IBM rows come along; it is worked
// out once, as EUC-JP and ISO-2022-JP text is mostly these pairs.
const std::array<std::uint16_t, 94 * 94>& JisPairs() {
  static const std::array<std::uint16_t, 94 * 94> table = [] {
    std::array<std::uint16_t, 94 * 94> t{};
    for (int row = 0x21; row <= 0x7E; ++row) {
      for (int cell = 0x21; cell <= 0x7E; ++cell) {
        const auto lead = static_cast<std::uint8_t>(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
        const auto trail = static_cast<std::uint8_t>(cell + ((row & 1) != 0 ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E));
        t[static_cast<std::size_t>((row - 0x21) * 94 + cell - 0x21)] =
            cp::DecodePair(lead, trail) == 0 ? cp::kSubstitute : static_cast<std::uint16_t>((lead << 8) | trail);
      }
    }
    return t;
  }();
  return table;
}

void PutJisPair(std::string& out, std::uint8_t row, std::uint8_t cell) {
  PutCode(out, JisPairs()[static_cast<std::size_t>((row - 0x21) * 94 + cell - 0x21)]);
}

// Converts EUC-JP's ASCII and two-byte pairs from s[at] on straight into `out`, up to the
// first byte that needs more (half-width kana, the supplementary plane, a bad byte, a pair
// the piece's end cuts): where it stopped. Most text is nothing else.
std::size_t AppendPlainEuc(std::string& out, std::span<const std::uint8_t> s, std::size_t at) {
  const auto& pairs = JisPairs();
  const std::size_t n = s.size();
  std::size_t w = out.size();
  out.resize(w + (n - at));  // a byte for a byte, a pair for a pair
  char* o = out.data();
  while (at < n) {
    const std::uint8_t b = s[at];
    if (b < 0x80) {
      o[w++] = static_cast<char>(b);
      ++at;
      continue;
    }
    if (b < 0xA1 || b == 0xFF || at + 1 >= n || s[at + 1] < 0xA1 || s[at + 1] == 0xFF) break;
    const std::uint16_t code = pairs[static_cast<std::size_t>((b - 0xA1) * 94 + s[at + 1] - 0xA1)];
    o[w++] = static_cast<char>(code >> 8);
    o[w++] = static_cast<char>(code & 0xFF);
    at += 2;
  }
  out.resize(w);
  return at;
}

// Converts UTF-16 units from s[at] on straight into `out` (one or two bytes each), up to a
// surrogate or a unit the piece's end cuts: where it stopped. Most text is nothing else.
std::size_t AppendPlainUtf16(std::string& out, std::span<const std::uint8_t> s, std::size_t at, bool le) {
  const std::size_t n = s.size();
  std::size_t w = out.size();
  out.resize(w + (n - at));  // at most two bytes for a unit of two
  char* o = out.data();
  for (; at + 1 < n; at += 2) {
    const auto u = static_cast<char16_t>(le ? s[at] | (s[at + 1] << 8) : (s[at] << 8) | s[at + 1]);
    if (u >= 0xD800 && u <= 0xDFFF) break;
    int code = u < 0x80 ? u : cp::Encode(u);
    if (code < 0) code = cp::kSubstitute;
    if (code > 0xFF) o[w++] = static_cast<char>(code >> 8);
    o[w++] = static_cast<char>(code & 0xFF);
  }
  out.resize(w);
  return at;
}

bool InRange(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

}  // namespace

TextDecoder::TextDecoder(TextEncoding encoding) : encoding_(encoding) {}

TextDecoder::~TextDecoder() {
  if (supplementary_ != nullptr) iconv_close(static_cast<iconv_t>(supplementary_));
}

void TextDecoder::Append(std::string& out, std::span<const std::uint8_t> piece) {
  if (encoding_ == TextEncoding::ShiftJis) {
    out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return;
  }
  out.reserve(out.size() + piece.size() + piece.size() / 2);
  std::size_t at = 0;
  // Finish a sequence the previous piece cut, a byte at a time (sequences are short).
  std::size_t taken = 0;  // bytes of pending_ that came from this piece
  while (pendingSize_ > 0) {
    if (at == piece.size()) return;
    pending_[pendingSize_++] = piece[at++];
    ++taken;
    const std::size_t used = Step(out, {pending_, pendingSize_}, false);
    if (used == 0) continue;
    const std::size_t left = pendingSize_ - used;
    if (left <= taken) {
      at -= left;  // read again from the piece
      pendingSize_ = 0;
    } else {
      // Bytes of the earlier piece are left: step them again before this piece's.
      std::copy(pending_ + used, pending_ + pendingSize_ - taken, pending_);
      pendingSize_ = left - taken;
      at -= taken;
      taken = 0;
    }
  }
  const bool asciiRuns = encoding_ == TextEncoding::Utf8;
  while (at < piece.size()) {
    if (encoding_ == TextEncoding::EucJp) {
      at = AppendPlainEuc(out, piece, at);
      if (at == piece.size()) break;
    } else if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be) {
      at = AppendPlainUtf16(out, piece, at, encoding_ == TextEncoding::Utf16Le);
      if (at == piece.size()) break;
    } else if (asciiRuns && piece[at] < 0x80) {
      // Runs of ASCII are most of many texts: copied whole, not a byte at a time.
      const auto end = std::find_if(piece.begin() + static_cast<std::ptrdiff_t>(at), piece.end(),
                                    [](std::uint8_t b) { return b >= 0x80; });
      const auto runEnd = static_cast<std::size_t>(end - piece.begin());
      out.append(reinterpret_cast<const char*>(piece.data() + at), runEnd - at);
      at = runEnd;
      continue;
    }
    const std::size_t used = Step(out, piece.subspan(at), false);
    if (used == 0) {
      pendingSize_ = piece.size() - at;
      std::copy(piece.begin() + static_cast<std::ptrdiff_t>(at), piece.end(), pending_);
      return;
    }
    at += used;
  }
}

void TextDecoder::Finish(std::string& out) {
  std::size_t at = 0;
  while (at < pendingSize_) at += Step(out, {pending_ + at, pendingSize_ - at}, true);
  pendingSize_ = 0;
  mode_ = beforeShiftOut_ = JisMode::Ascii;
}

std::size_t TextDecoder::Step(std::string& out, std::span<const std::uint8_t> s, bool last) {
  switch (encoding_) {
    case TextEncoding::ShiftJis: out.push_back(static_cast<char>(s[0])); return 1;
    case TextEncoding::Utf8: return StepUtf8(out, s, last);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: return StepUtf16(out, s, last);
    case TextEncoding::EucJp: return StepEuc(out, s, last);
    case TextEncoding::Iso2022Jp: return StepJis(out, s, last);
  }
  return 1;
}

std::size_t TextDecoder::StepUtf8(std::string& out, std::span<const std::uint8_t> s, bool last) {
  const std::uint8_t b = s[0];
  if (b < 0x80) {
    out.push_back(static_cast<char>(b));
    return 1;
  }
  std::size_t len = 0;
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (InRange(b, 0xC2, 0xDF)) {
    len = 2;
  } else if (InRange(b, 0xE0, 0xEF)) {
    len = 3;
    lo = b == 0xE0 ? 0xA0 : 0x80;
    hi = b == 0xED ? 0x9F : 0xBF;
  } else if (InRange(b, 0xF0, 0xF4)) {
    len = 4;
    lo = b == 0xF0 ? 0x90 : 0x80;
    hi = b == 0xF4 ? 0x8F : 0xBF;
  } else {
    PutSubstitute(out);
    return 1;
  }
  char32_t c = b & (0x7Fu >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size()) {
      if (!last) return 0;
      PutSubstitute(out);
      return k;
    }
    // The well-formed start of a broken sequence is one bad sequence, as decoders count it.
    if (!InRange(s[k], k == 1 ? lo : 0x80, k == 1 ? hi : 0xBF)) {
      PutSubstitute(out);
      return k;
    }
    c = (c << 6) | (s[k] & 0x3Fu);
  }
  PutUnit(out, c);
  return len;
}

std::size_t TextDecoder::StepUtf16(std::string& out, std::span<const std::uint8_t> s, bool last) {
  const bool le = encoding_ == TextEncoding::Utf16Le;
  auto unitAt = [&](std::size_t i) -> char16_t {
    return static_cast<char16_t>(le ? s[i] | (s[i + 1] << 8) : (s[i] << 8) | s[i + 1]);
  };
  if (s.size() < 2) {
    if (!last) return 0;
    PutSubstitute(out);
    return s.size();
  }
  const char16_t u = unitAt(0);
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (s.size() < 4) {
      if (!last) return 0;
      PutSubstitute(out);
      return 2;
    }
    const char16_t next = unitAt(2);
    PutSubstitute(out);  // a pair is outside code page 932; a lone half is bad
    return next >= 0xDC00 && next <= 0xDFFF ? 4 : 2;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) {
    PutSubstitute(out);
    return 2;
  }
  PutUnit(out, u);
  return 2;
}

std::size_t TextDecoder::StepEuc(std::string& out, std::span<const std::uint8_t> s, bool last) {
  const std::uint8_t b = s[0];
  if (b < 0x80) {
    out.push_back(static_cast<char>(b));
    return 1;
  }
  const std::size_t len = b == 0x8F ? 3 : (b == 0x8E || InRange(b, 0xA1, 0xFE)) ? 2 : 1;
  if (len == 1) {
    PutSubstitute(out);
    return 1;
  }
  if (s.size() < len && !last) return 0;
  const bool kana = b == 0x8E;
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size() || !InRange(s[k], 0xA1, kana ? 0xDF : 0xFE)) {
      // Only the lead is taken: what follows may be good text of its own.
      PutSubstitute(out);
      return 1;
    }
  }
  if (kana) {
    out.push_back(static_cast<char>(s[1]));
  } else if (len == 2) {
    PutJisPair(out, s[0] & 0x7F, s[1] & 0x7F);
  } else {
    PutSupplementary(out, s[1] & 0x7F, s[2] & 0x7F);
  }
  return len;
}

std::size_t TextDecoder::StepJis(std::string& out, std::span<const std::uint8_t> s, bool last) {
  const std::uint8_t b = s[0];
  if (b == kEsc) {
    struct Escape { std::uint8_t bytes[3]; std::size_t size; JisMode mode; };
    static constexpr Escape kEscapes[] = {
        {{'(', 'B'}, 2, JisMode::Ascii},      {{'(', 'J'}, 2, JisMode::Ascii},
        {{'(', 'H'}, 2, JisMode::Ascii},      {{'(', 'I'}, 2, JisMode::Kana},
        {{'$', '@'}, 2, JisMode::DoubleByte}, {{'$', 'B'}, 2, JisMode::DoubleByte},
        {{'$', '(', 'D'}, 3, JisMode::Supplementary}, {{'$', '(', 'B'}, 3, JisMode::DoubleByte},
        {{'$', '(', '@'}, 3, JisMode::DoubleByte},
    };
    bool mayGrow = false;
    for (const Escape& e : kEscapes) {
      const std::size_t have = std::min(s.size() - 1, e.size);
      if (!std::equal(e.bytes, e.bytes + have, s.begin() + 1)) continue;
      if (have < e.size) {
        mayGrow = true;
        continue;
      }
      mode_ = e.mode;
      beforeShiftOut_ = e.mode;
      return 1 + e.size;
    }
    // ESC & @ announces a revised character set: the ESC $ B that follows does the work.
    if (s.size() >= 3 && s[1] == '&' && s[2] == '@') return 3;
    if ((mayGrow || (s.size() < 3 && s.size() > 1 && s[1] == '&') || s.size() == 1) && !last) return 0;
    PutSubstitute(out);
    return 1;
  }
  if (b == kShiftOut) {
    if (mode_ != JisMode::Kana) beforeShiftOut_ = mode_;
    mode_ = JisMode::Kana;
    return 1;
  }
  if (b == kShiftIn) {
    if (mode_ == JisMode::Kana) mode_ = beforeShiftOut_ == JisMode::Kana ? JisMode::Ascii : beforeShiftOut_;
    return 1;
  }
  if (b >= 0x80) {
    // Eight-bit half-width katakana, as some writers mix in; anything else is bad.
    if (InRange(b, 0xA1, 0xDF))
      out.push_back(static_cast<char>(b));
    else
      PutSubstitute(out);
    return 1;
  }
  if (b < 0x21 || b == 0x7F || mode_ == JisMode::Ascii) {
    out.push_back(static_cast<char>(b));
    return 1;
  }
  if (mode_ == JisMode::Kana) {
    if (b <= 0x5F)
      out.push_back(static_cast<char>(b + 0x80));
    else
      PutSubstitute(out);
    return 1;
  }
  if (s.size() < 2) {
    if (!last) return 0;
    PutSubstitute(out);
    return 1;
  }
  if (!InRange(s[1], 0x21, 0x7E)) {
    PutSubstitute(out);
    return 1;
  }
  if (mode_ == JisMode::DoubleByte)
    PutJisPair(out, b, s[1]);
  else
    PutSupplementary(out, b, s[1]);
  return 2;
}

void TextDecoder::PutSupplementary(std::string& out, std::uint8_t row, std::uint8_t cell) {
  if (supplementary_ == nullptr) {
    iconv_t cd = iconv_open("UTF-16LE", "EUC-JP");
    // A library without the plane leaves its characters as substitutes.
    supplementary_ = cd == kNoIconv ? reinterpret_cast<void*>(-1) : static_cast<void*>(cd);
  }
  if (supplementary_ == reinterpret_cast<void*>(-1)) {
    PutSubstitute(out);
    return;
  }
  char in[3] = {static_cast<char>(0x8F), static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
  char unit[4] = {};
  // POSIX declares iconv's input char**, GNU libiconv's header (the Windows build) const char**.
  struct {
    char* p;
    operator char**() { return &p; }
    operator const char**() { return const_cast<const char**>(&p); }
  } inAt{in};
  char* outAt = unit;
  std::size_t inLeft = sizeof in;
  std::size_t outLeft = sizeof unit;
  const auto cd = static_cast<iconv_t>(supplementary_);
  const std::size_t done = iconv(cd, inAt, &inLeft, &outAt, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (done == static_cast<std::size_t>(-1) || outLeft != 2) {
    PutSubstitute(out);
    return;
  }
  PutUnit(out, static_cast<char16_t>(static_cast<std::uint8_t>(unit[0]) | (static_cast<std::uint8_t>(unit[1]) << 8)));
}

std::string DecodeText(TextEncoding encoding, std::span<const std::uint8_t> text) {
  TextDecoder decoder(encoding);
  std::string out;
  decoder.Append(out, text);
  decoder.Finish(out);
  return out;
}

}  // namespace tyld::platform
