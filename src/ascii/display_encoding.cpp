/*
 * Decides how a document's bytes are shown as text and produces the display bytes. ChooseDisplay
 * picks a DisplayChoice from an asked-for encoding, a UTF-8 byte-order mark, an HTML charset
 * declaration, mail decoding or detection, and ConvertDisplay carries that choice out. UTF-8 is
 * mapped to the codepage directly by Utf8ToDisplay. Other encodings go through a TextDecoder that
 * ConvertPart feeds, finishing it on the last part.
 */
#include "ascii/display_encoding.h"

#include <algorithm>

#include "ascii/ascii_case.h"
#include "platform/codepage.h"
#include "platform/encoding_detection.h"

namespace tyld::ascii {
namespace {

namespace cp = platform::codepage;

// Only s is upper-cased, so upperPrefix must already be upper case; ".html" matches ".HTM".
bool StartsWithI(std::string_view s, std::string_view upperPrefix) {
  if (s.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i)
    if (Upper(static_cast<std::uint8_t>(s[i])) != static_cast<std::uint8_t>(upperPrefix[i]))
      return false;
  return true;
}

}  // namespace

bool HtmlDeclaresUtf8(std::span<const std::uint8_t> doc) {
  const std::size_t n = doc.size();
  static constexpr std::string_view kPlain = "CHARSET=UTF-8";
  static constexpr std::string_view kQuoted = "CHARSET=\"UTF-8\"";
  // Each CHARSET= found is checked for a UTF-8 value right after it, bare or in double quotes.
  // Each window is capped at n, so a match cannot reach past the data.
  for (std::size_t at = FindWord(doc.data(), 0, n, "CHARSET="); at < n;
       at = FindWord(doc.data(), at + 1, n, "CHARSET=")) {
    if (FindWord(doc.data(), at, std::min(n, at + kPlain.size()), kPlain) == at) return true;
    if (FindWord(doc.data(), at, std::min(n, at + kQuoted.size()), kQuoted) == at) return true;
  }
  return false;
}

bool ReadsHtmlCharset(const TextModelOptions& options) {
  // Only when no encoding is asked for; the prefix test lets ".HTML" through as well as ".HTM".
  return !options.Encoding && StartsWithI(options.DocExt, ".HTM");
}

MailView EmlModeForExtension(std::string_view docExt) {
  // The exact length of 4 keeps longer extensions that merely start with ".EML" out of mail mode.
  return docExt.size() == 4 && StartsWithI(docExt, ".EML") ? MailView::Decoded : MailView::NotMail;
}

DisplayChoice ChooseDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options) {
  return ChooseDisplay(doc, options, ReadsHtmlCharset(options) && HtmlDeclaresUtf8(doc));
}

// Order of precedence: an asked-for encoding other than Shift-JIS wins. With none asked, a UTF-8
// mark comes next, then an HTML UTF-8 declaration, then mail decoding when a decoder is set, then
// detection for non-mail text. Otherwise the default DisplayChoice is returned.
DisplayChoice ChooseDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options, bool declaresUtf8) {
  using platform::TextEncoding;
  using Kind = DisplayChoice::Kind;
  // The mark size is clamped so subspan never starts past the end of a short document.
  const auto converted = [doc](TextEncoding e, std::size_t bom) {
    return DisplayChoice{Kind::Converted, e, doc.subspan(std::min(bom, doc.size()))};
  };
  if (options.Encoding) {
    if (*options.Encoding != TextEncoding::ShiftJis) {
      // The byte-order mark of the encoding asked for is no text; another one is.
      const platform::DetectedEncoding mark = platform::DetectEncoding(doc.first(std::min<std::size_t>(doc.size(), 3)), false);
      return converted(*options.Encoding, mark.encoding == *options.Encoding ? mark.bomSize : 0);
    }
  } else if (doc.size() >= 3 && doc[0] == 0xEF && doc[1] == 0xBB && doc[2] == 0xBF) {
    return converted(TextEncoding::Utf8, 3);
  } else if (declaresUtf8 && ReadsHtmlCharset(options)) {
    return converted(TextEncoding::Utf8, 0);
  }
  // Mail carries no text span: ConvertDisplay hands the whole document to DecodeMail.
  if (options.EmlMode == MailView::Decoded && options.DecodeMail) return {Kind::Mail, TextEncoding::ShiftJis, {}};
  if (!options.Encoding && options.EmlMode == MailView::NotMail) {
    // The second argument is true when the whole document fits in the detection sample.
    const platform::DetectedEncoding found = platform::DetectEncoding(doc, doc.size() <= platform::kDetectionBytes);
    if (found.encoding != TextEncoding::ShiftJis) return converted(found.encoding, found.bomSize);
  }
  return {};
}

std::size_t DisplayChoiceBytes(std::size_t length, const TextModelOptions& options) {
  // HTML needs every byte, since its charset declaration can be anywhere.
  if (ReadsHtmlCharset(options)) return length;
  // One byte past the sample tells detection whether the document is longer than it, matching the
  // `<=` test in ChooseDisplay.
  return std::min(length, platform::kDetectionBytes + 1);
}

void ConvertPart(platform::TextDecoder& decoder, std::span<const std::uint8_t> part, bool last, std::string& out) {
  // UTF-8 bypasses the decoder; other decoders keep state between parts and flush it with Finish
  // on the last one.
  if (decoder.Encoding() == platform::TextEncoding::Utf8) {
    out += Utf8ToDisplay(part);
    return;
  }
  decoder.Append(out, part);
  if (last) decoder.Finish(out);
}

bool ConvertDisplay(const DisplayChoice& choice, std::span<const std::uint8_t> doc, const TextModelOptions& options,
                    std::string& converted) {
  switch (choice.kind) {
    case DisplayChoice::Kind::AsIs: return false;
    case DisplayChoice::Kind::Converted: {
      platform::TextDecoder decoder(choice.encoding);
      converted.clear();
      ConvertPart(decoder, choice.text, true, converted);
      return true;
    }
    case DisplayChoice::Kind::Mail:
      converted =
          options.DecodeMail(std::string_view(reinterpret_cast<const char*>(doc.data()), doc.size()), options.Stop);
      return true;
  }
  return false;
}

bool ConvertForDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options, std::string& converted) {
  return ConvertDisplay(ChooseDisplay(doc, options), doc, options, converted);
}

std::string Utf8ToDisplay(std::span<const std::uint8_t> s) {
  const std::size_t n = s.size();
  std::string out;
  out.reserve(n);
  auto cont = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
  auto emit = [&](char32_t c) {
    // Only BMP code points can be encoded; any other code point, or one with no encoding, becomes
    // the substitute.
    int code = c <= 0xFFFF ? cp::Encode(static_cast<char16_t>(c)) : -1;
    if (code < 0) code = cp::kSubstitute;
    if (code <= 0xFF) {
      out.push_back(static_cast<char>(code));
    } else {
      // Codes above 0xFF are written as two bytes, high byte first.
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
      // Overlong forms fail here: C0 80 decodes to 0, below 0x80, so the lead byte is kept as it
      // stands.
      if (c >= 0x80) {
        emit(c);
        j += 2;
        continue;
      }
    } else if ((b & 0xF0) == 0xE0 && cont(j + 1) && cont(j + 2)) {
      const char32_t c =
          (char32_t{b & 0x0Fu} << 12) | (char32_t{s[j + 1] & 0x3Fu} << 6) | (s[j + 2] & 0x3Fu);
      // UTF-16 surrogate values D800 to DFFF are refused as well as overlong forms.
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
