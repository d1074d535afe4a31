#include "ascii/display_encoding.h"

#include <algorithm>

#include "ascii/ascii_case.h"
#include "platform/codepage.h"

namespace tyld::ascii {
namespace {

namespace cp = platform::codepage;

bool HtmlDeclaresUtf8(std::span<const std::uint8_t> doc) {
  const std::size_t n = doc.size();
  static constexpr std::string_view kPlain = "CHARSET=UTF-8";
  static constexpr std::string_view kQuoted = "CHARSET=\"UTF-8\"";
  for (std::size_t at = FindWord(doc.data(), 0, n, "CHARSET="); at < n;
       at = FindWord(doc.data(), at + 1, n, "CHARSET=")) {
    if (FindWord(doc.data(), at, std::min(n, at + kPlain.size()), kPlain) == at) return true;
    if (FindWord(doc.data(), at, std::min(n, at + kQuoted.size()), kQuoted) == at) return true;
  }
  return false;
}

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates, at
// most U+10FFFF); 0 when there is none.
std::size_t Utf8SequenceAt(std::span<const std::uint8_t> s, std::size_t i) {
  const std::size_t n = s.size();
  const std::uint8_t b = s[i];
  if (b < 0x80) return 1;
  auto in = [&](std::size_t k, std::uint8_t lo, std::uint8_t hi) {
    return i + k < n && s[i + k] >= lo && s[i + k] <= hi;
  };
  if (b >= 0xC2 && b <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    const std::uint8_t lo = b == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t hi = b == 0xED ? 0x9F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const std::uint8_t lo = b == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t hi = b == 0xF4 ? 0x8F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// True when every character of s is a CP932 character (pairs and single bytes that have
// one); a lone lead byte at the very end counts, as the prefix may cut a pair.
bool ReadsAsShiftJis(std::span<const std::uint8_t> s) {
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = s[i];
    if (cp::IsLeadByte(b)) {
      if (i + 1 >= n) return true;
      if (cp::DecodePair(b, s[i + 1]) == 0) return false;
      ++i;
    } else if (b >= 0x80 && cp::DecodeByte(b) == 0) {
      return false;
    }
  }
  return true;
}

bool StartsWithI(std::string_view s, std::string_view upperPrefix) {
  if (s.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i)
    if (Upper(static_cast<std::uint8_t>(s[i])) != static_cast<std::uint8_t>(upperPrefix[i]))
      return false;
  return true;
}

}  // namespace

bool LooksLikeUtf8(std::span<const std::uint8_t> doc) {
  const std::span<const std::uint8_t> head = doc.first(std::min(doc.size(), kUtf8ProbeBytes));
  const bool cut = head.size() < doc.size();
  bool multiByte = false;
  bool twoByte = false;      // Latin, Greek, Cyrillic...: what Shift-JIS kana pairs decode to
  bool outsideCp932 = false;
  std::size_t i = 0;
  while (i < head.size()) {
    const std::size_t len = Utf8SequenceAt(head, i);
    if (len == 0) {
      // A sequence the probe's end cuts off is no evidence either way.
      if (cut && head.size() - i < 4) break;
      return false;
    }
    if (len > 1) {
      multiByte = true;
      twoByte = twoByte || len == 2;
      if (len == 4) {
        outsideCp932 = true;
      } else {
        const char32_t c = len == 2 ? ((head[i] & 0x1Fu) << 6) | (head[i + 1] & 0x3Fu)
                                    : ((head[i] & 0x0Fu) << 12) | ((head[i + 1] & 0x3Fu) << 6) |
                                          (head[i + 2] & 0x3Fu);
        outsideCp932 = outsideCp932 || cp::Encode(static_cast<char16_t>(c)) < 0;
      }
    }
    i += len;
  }
  if (!multiByte) return false;
  // Bytes that are good Shift-JIS and only look like UTF-8 by chance decode to short
  // sequences or to characters the Japanese code page lacks: those stay Shift-JIS.
  return !((twoByte || outsideCp932) && ReadsAsShiftJis(head));
}

MailView EmlModeForExtension(std::string_view docExt) {
  return docExt.size() == 4 && StartsWithI(docExt, ".EML") ? MailView::Decoded : MailView::NotMail;
}

DisplayChoice ChooseDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options) {
  const bool bom = doc.size() >= 3 && doc[0] == 0xEF && doc[1] == 0xBB && doc[2] == 0xBF;
  const bool html = StartsWithI(options.DocExt, ".HTM");
  using Kind = DisplayChoice::Kind;
  if (options.ForceUtf8 < 0) {
    // Read as Shift-JIS on request; a mail is still decoded.
  } else if (bom) {
    return {Kind::Utf8, doc.subspan(3)};
  } else if (options.ForceUtf8 == 1 || (html && HtmlDeclaresUtf8(doc))) {
    return {Kind::Utf8, doc};
  }
  if (options.EmlMode == MailView::Decoded && options.DecodeMail) return {Kind::Mail, {}};
  if (options.ForceUtf8 == 0 && options.EmlMode == MailView::NotMail && LooksLikeUtf8(doc)) return {Kind::Utf8, doc};
  return {};
}

std::size_t DisplayChoiceBytes(std::size_t length, const TextModelOptions& options) {
  if (options.ForceUtf8 >= 0 && StartsWithI(options.DocExt, ".HTM")) return length;
  return std::min(length, kUtf8ProbeBytes + 1);
}

// The converted or decoded text of a choice; false when the document is shown as it is.
bool ConvertDisplay(const DisplayChoice& choice, std::span<const std::uint8_t> doc, const TextModelOptions& options,
             std::string& converted) {
  switch (choice.kind) {
    case DisplayChoice::Kind::AsIs: return false;
    case DisplayChoice::Kind::Utf8: converted = Utf8ToDisplay(choice.utf8); return true;
    case DisplayChoice::Kind::Mail:
      converted =
          options.DecodeMail(std::string_view(reinterpret_cast<const char*>(doc.data()), doc.size()), options.Stop);
      return true;
  }
  return false;
}

bool ConvertForDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options,
                       std::string& converted, std::int32_t& utf8Applied) {
  const DisplayChoice choice = ChooseDisplay(doc, options);
  utf8Applied = choice.kind == DisplayChoice::Kind::Utf8 ? 1 : 0;
  return ConvertDisplay(choice, doc, options, converted);
}

std::string Utf8ToDisplay(std::span<const std::uint8_t> s) {
  const std::size_t n = s.size();
  std::string out;
  out.reserve(n);
  auto cont = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
  auto emit = [&](char32_t c) {
    int code = c <= 0xFFFF ? cp::Encode(static_cast<char16_t>(c)) : -1;
    if (code < 0) code = cp::kSubstitute;
    if (code <= 0xFF) {
      out.push_back(static_cast<char>(code));
    } else {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  };
  std::size_t j = 0;
  while (j < n) {
    const std::uint8_t b = s[j];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++j;
      continue;
    }
    if ((b & 0xE0) == 0xC0 && cont(j + 1)) {
      const char32_t c = (char32_t{b & 0x1Fu} << 6) | (s[j + 1] & 0x3Fu);
      if (c >= 0x80) {
        emit(c);
        j += 2;
        continue;
      }
    } else if ((b & 0xF0) == 0xE0 && cont(j + 1) && cont(j + 2)) {
      const char32_t c =
          (char32_t{b & 0x0Fu} << 12) | (char32_t{s[j + 1] & 0x3Fu} << 6) | (s[j + 2] & 0x3Fu);
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
        emit(c);
        j += 3;
        continue;
      }
    } else if ((b & 0xF8) == 0xF0 && cont(j + 1) && cont(j + 2) && cont(j + 3)) {
      const char32_t c = (char32_t{b & 0x07u} << 18) | (char32_t{s[j + 1] & 0x3Fu} << 12) |
                         (char32_t{s[j + 2] & 0x3Fu} << 6) | (s[j + 3] & 0x3Fu);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        emit(c);  // outside the BMP: always the substitute
        j += 4;
        continue;
      }
    }
    // Not valid UTF-8: keep the byte, so Shift-JIS text shown this way stays readable.
    out.push_back(static_cast<char>(b));
    ++j;
  }
  return out;
}

}  // namespace tyld::ascii
