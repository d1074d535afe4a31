// The character column read in the ASCII screen's encoding: characters at their first
// byte, blank cells under their other bytes, "." per byte that makes no character.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "binary/page_text.h"
#include "binary/text_cells.h"

namespace tyld::binary {
namespace {

using platform::TextEncoding;

settings::BinaryPageFormat OneBlockPages() {
  settings::BinaryPageFormat f;
  f.BinColumns = 1;
  f.BinBlocksPerColumn = 1;
  return f;
}

// The character column of each dump line of page `page` (UTF-8; the page text drops
// trailing blanks).
std::vector<std::string> Column(const std::string& bytes, std::optional<ColumnText> text, std::int64_t page = 0) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  DumpSource source{data, {}, "a"};
  source.text = text;
  PageTextOptions options;
  options.footerName = "a";
  const std::string out = BinaryPageText(OneBlockPages(), source, page, options);
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  // A dump line: a six-digit address, its sixteen byte columns, two blanks, the column.
  while (std::getline(in, line))
    if (line.size() > 58 && line[6] == ':') lines.push_back(line.substr(58));
  return lines;
}

TEST(TextColumn, CharactersAtTheirFirstByte) {
  const std::string a14(14, 'a');
  const std::string a15(15, 'a');
  const struct {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"EUC-JP kanji, kana and a pair across the line end", TextEncoding::EucJp,
       "\xC6\xFC\x8E\xB6" "A\r\n" + std::string(8, 'a') + "\xCB\xDC" "b",
       {"日ｶ A↓aaaaaaaa本", " b"}},
      {"UTF-8 three bytes ending the line", TextEncoding::Utf8, a14 + "\xE6\x97\xA5" "x",
       {a14 + "日", " x"}},
      {"UTF-8 three bytes from the last byte on", TextEncoding::Utf8, a15 + "\xE6\x97\xA5" "x",
       {a15 + "日", "  x"}},
      {"UTF-8 half-width kana and a character code page 932 lacks", TextEncoding::Utf8,
       "\xEF\xBD\xB6" "\xC3\xA9" "\xF0\x9F\x98\x80" "z",
       {"ｶ  ・・  z"}},
      {"UTF-16LE after a byte-order mark", TextEncoding::Utf16Le, std::string("\xFF\xFE" "A\0\xE5\x65\r\0\n\0", 10),
       {"  A 日↓"}},
      {"UTF-16LE without one", TextEncoding::Utf16Le, std::string("A\0\xE5\x65" "\x3D\xD8\x00\xDE" "B\0", 10),
       {"A 日・  B"}},
      {"UTF-16BE", TextEncoding::Utf16Be, std::string("\0A\x65\xE5", 4), {"A 日"}},
      {"bad UTF-8: a lone trail byte, a cut sequence", TextEncoding::Utf8, "A\x80\xE6\x97" "B\xE6", {"A...B."}},
      {"bad EUC-JP: a lead byte without its trail", TextEncoding::EucJp, "\xA4" "A\xA4", {".A."}},
      {"bad UTF-16LE: a lone surrogate, an odd last byte", TextEncoding::Utf16Le, std::string("\x00\xDC" "A\0" "B", 5),
       {"..A ."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Column(c.bytes, ColumnText{c.encoding}), c.lines);
  }
}

// A page that starts inside a character shows the rest of it as blank cells, found by
// reading back from the page's start; the page before drew the character whole.
TEST(TextColumn, PageStartingInsideACharacter) {
  std::string utf8(255, 'a');
  utf8 += "\xE6\x97\xA5" "b";
  EXPECT_EQ(Column(utf8, ColumnText{TextEncoding::Utf8}, 0).back(), std::string(15, 'a') + "日");
  EXPECT_EQ(Column(utf8, ColumnText{TextEncoding::Utf8}, 1), std::vector<std::string>{"  b"});

  // EUC-JP's lead and trail bytes look alike: the pairing runs from the last ASCII byte.
  std::string euc = "a";
  for (int i = 0; i < 130; ++i) euc += "\xA4\xA2";  // あ
  EXPECT_EQ(Column(euc, ColumnText{TextEncoding::EucJp}, 0).back(), " ああああああああ");
  EXPECT_EQ(Column(euc, ColumnText{TextEncoding::EucJp}, 1), std::vector<std::string>{" ああ"});
}

// The file's final 0x00 is shown as 0x1A; the text still reads the 0x00 there.
TEST(TextColumn, FinalNulReadAsTheText) {
  const std::string bytes("A\0\r\0\n\x1A", 6);
  EXPECT_EQ(Column(bytes, ColumnText{TextEncoding::Utf16Le, 5}), std::vector<std::string>{"A ↓"});
}

TEST(TextColumn, ShiftJisAndJisKeepThePlainColumn) {
  EXPECT_FALSE(ColumnEncoding(false, TextEncoding::Utf8));
  EXPECT_FALSE(ColumnEncoding(true, TextEncoding::ShiftJis));
  EXPECT_FALSE(ColumnEncoding(true, TextEncoding::Iso2022Jp));
  EXPECT_EQ(ColumnEncoding(true, TextEncoding::EucJp, 7)->nulAt, 7);
}

}  // namespace
}  // namespace tyld::binary
