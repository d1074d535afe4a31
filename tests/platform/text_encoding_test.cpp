#include <gtest/gtest.h>

#include <string>

#include "platform/encoding_detection.h"
#include "platform/text_decoder.h"

namespace tp = tyld::platform;
using tp::TextEncoding;

namespace {

std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

tp::DetectedEncoding Detect(std::string_view s) { return tp::DetectEncoding(AsBytes(s), true); }

std::string Decode(TextEncoding e, std::string_view s) { return tp::DecodeText(e, AsBytes(s)); }

const std::string kDot = "\x81\x45";  // "・"

}  // namespace

TEST(EncodingDetection, EvidenceInItsOrder) {
  struct Case { const char* what; std::string bytes; tp::DetectedEncoding want; };
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" "abc", {TextEncoding::Utf8, 3}},
      {"UTF-16LE mark", std::string("\xFF\xFE" "a\0", 4), {TextEncoding::Utf16Le, 2}},
      {"UTF-16BE mark", std::string("\xFE\xFF\0a", 4), {TextEncoding::Utf16Be, 2}},
      // A declaration the bytes are valid in wins over statistics ("\xA4\xA2" is also
      // good Shift-JIS half-width katakana).
      {"HTML charset", "<meta charset=\"EUC-JP\">\xA4\xA2", {TextEncoding::EucJp}},
      {"coding line", "# -*- coding: euc-jp -*-\n\xA4\xA2\n", {TextEncoding::EucJp}},
      // ...but not one they are invalid in: this is Shift-JIS (hiragana "あ").
      {"false declaration", "<meta charset=\"EUC-JP\">\x82\xA0", {TextEncoding::ShiftJis}},
      {"JIS escapes", "\x1B$B$3$s\x1B(B\n", {TextEncoding::Iso2022Jp}},
      {"JIS half-width escape", "\x1B(I10\x1B(B", {TextEncoding::Iso2022Jp}},
      {"UTF-16LE without mark", std::string("\x42\x30\x44\x30\n\0", 6), {TextEncoding::Utf16Le}},
      {"UTF-16BE without mark", std::string("\0A\0B\x30\x42", 6), {TextEncoding::Utf16Be}},
      {"UTF-16LE kanji without mark", std::string("\x71\x5C\x30\x75\x2A\x59\xCE\x90\r\0\n\0", 12), {TextEncoding::Utf16Le}},
      {"ASCII", "plain text\n", {TextEncoding::ShiftJis}},
      // Binary with zero bytes is no text: shown as it is, as before.
      {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0", 18), {TextEncoding::ShiftJis}},
      {"Shift-JIS hiragana", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", {TextEncoding::ShiftJis}},
      // Half-width katakana only: every pair is also an EUC-JP kanji.
      {"Shift-JIS half-width", "\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC", {TextEncoding::ShiftJis}},
      {"EUC-JP hiragana", "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF", {TextEncoding::EucJp}},
      {"EUC-JP half-width", "\x8E\xB1\x8E\xB2\x8E\xB3\x8E\xB4", {TextEncoding::EucJp}},
      {"UTF-8", "\xE3\x81\x82\xE3\x81\x84", {TextEncoding::Utf8}},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(c.bytes), c.want) << c.what;
}

TEST(EncodingDetection, WhatCannotBeToldApartStaysShiftJis) {
  // Bytes that read right in Shift-JIS too are shown as they are: Latin-only UTF-8
  // ("café"), EUC-JP kanji without kana ("亜唖娃阿", half-width katakana in Shift-JIS).
  EXPECT_EQ(Detect("caf\xC3\xA9").encoding, TextEncoding::ShiftJis);
  EXPECT_EQ(Detect("\xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4").encoding, TextEncoding::ShiftJis);
}

TEST(EncodingDetection, PrefixCutInsideACharacterIsNoEvidence) {
  // The head ends inside a UTF-8 character: only when the document goes on is that fine.
  const std::string cut = "\xE3\x81\x82\xE3\x81";
  EXPECT_EQ(tp::DetectEncoding(AsBytes(cut), false).encoding, TextEncoding::Utf8);
  EXPECT_EQ(tp::DetectEncoding(AsBytes(cut), true).encoding, TextEncoding::ShiftJis);
}

TEST(TextDecoder, BadSequencesBecomeOneDotEach) {
  struct Case { TextEncoding e; std::string in; std::string out; };
  const Case cases[] = {
      {TextEncoding::Utf8, "a\xE3\x81z", "a" + kDot + "z"},           // cut sequence
      {TextEncoding::Utf8, "\xFF\xC0\x80", kDot + kDot + kDot},      // never-valid bytes
      {TextEncoding::Utf8, "\xF0\x9F\x98\x80", kDot},                // outside code page 932
      {TextEncoding::Utf8, "\xE3\x81", kDot},                        // cut by the end
      {TextEncoding::Utf16Le, std::string("\x3D\xD8\x00\xDE", 4), kDot},  // surrogate pair
      {TextEncoding::Utf16Le, std::string("\x00\xDEz\0", 4), kDot + "z"},  // lone low half
      {TextEncoding::Utf16Be, std::string("\0a\x30", 3), "a" + kDot},       // odd last byte
      {TextEncoding::EucJp, "\xA4\xA2", "\x82\xA0"},
      {TextEncoding::EucJp, "\xA1\xC1", "\x81\x60"},                 // wave dash kept
      {TextEncoding::EucJp, "\x8E\xB1", "\xB1"},
      {TextEncoding::EucJp, "\xA4z", kDot + "z"},                    // bad trail: lead only
      {TextEncoding::EucJp, "\x80", kDot},
      {TextEncoding::EucJp, "\xA9\xA1", kDot},                       // unassigned row
      {TextEncoding::Iso2022Jp, "\x1B$B$\"\x1B(Ba", "\x82\xA0" "a"},
      {TextEncoding::Iso2022Jp, "\x1B$@$\"\x1B(J\\", "\x82\xA0\\"},
      {TextEncoding::Iso2022Jp, "\x1B&@\x1B$B$\"", "\x82\xA0"},
      {TextEncoding::Iso2022Jp, "\x1B(I1\x1B(B1", "\xB1" "1"},       // half-width by escape
      {TextEncoding::Iso2022Jp, "\x0E" "1\x0F" "1", "\xB1" "1"},     // ...and by shift out/in
      {TextEncoding::Iso2022Jp, "\x1B$B$", kDot},                    // half a pair at the end
      {TextEncoding::Iso2022Jp, "\x1BZa", kDot + "Za"},              // unknown escape
      {TextEncoding::ShiftJis, "\x82\xA0\xFF", "\x82\xA0\xFF"},      // as it is
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.e, c.in), c.out) << tp::EncodingName(c.e) << " " << c.in;
}

TEST(TextDecoder, SupplementaryKanjiThroughTheLibrary) {
  // JIS X 0212 0x3021 is U+4E02 (丂), which code page 932 lacks; 0x2237 is "～" (U+FF5E).
  EXPECT_EQ(Decode(TextEncoding::EucJp, "\x8F\xB0\xA1"), kDot);
  EXPECT_EQ(Decode(TextEncoding::EucJp, "\x8F\xA2\xB7"), "\x81\x60");
  EXPECT_EQ(Decode(TextEncoding::Iso2022Jp, "\x1B$(D\"7\x1B(B"), "\x81\x60");
}

TEST(TextDecoder, PiecesGiveWhatTheWholeGives) {
  // Every cut of texts with multi-byte characters, escapes and bad bytes: state and
  // half-read sequences carry over.
  struct Case { TextEncoding e; std::string in; };
  const Case cases[] = {
      {TextEncoding::Utf8, "a\xE3\x81\x82\xF0\x9F\x98\x80\xE3\x81z\xC3\xA9"},
      {TextEncoding::Utf16Be, std::string("\x30\x42\xD8\x3D\xDE\x00\0a\xD8\x3D\0b", 12)},
      {TextEncoding::EucJp, "\xA4\xA2\x8E\xB1\x8F\xA2\xB7\xA4z\x8F\xA2"},
      {TextEncoding::Iso2022Jp, "a\x1B$B$\"$$\x1B(I12\x1B&@\x1B$B$\"\x1B(B\x1B$(D\"7\x1B(Bz\x1B$"},
  };
  for (const auto& c : cases) {
    const std::string whole = Decode(c.e, c.in);
    for (std::size_t cut1 = 0; cut1 <= c.in.size(); ++cut1) {
      for (std::size_t cut2 = cut1; cut2 <= c.in.size(); ++cut2) {
        tp::TextDecoder d(c.e);
        std::string out;
        const auto bytes = AsBytes(c.in);
        d.Append(out, bytes.first(cut1));
        d.Append(out, bytes.subspan(cut1, cut2 - cut1));
        d.Append(out, bytes.subspan(cut2));
        d.Finish(out);
        EXPECT_EQ(out, whole) << tp::EncodingName(c.e) << " cut at " << cut1 << ", " << cut2;
      }
    }
  }
}
