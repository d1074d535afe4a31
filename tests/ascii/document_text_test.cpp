#include "ascii/document_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ascii/text_model.h"
#include "document/document_buffer.h"

namespace tyld::ascii {
namespace {

struct ModelSummary {
  std::vector<std::string> rows;  // blocks joined by "|", each with its colour
  bool rejected = false;
  std::int32_t refusedAt = 0;
  std::int32_t utf8 = 0;
  std::size_t failures = 0;
  bool operator==(const ModelSummary&) const = default;
};

ModelSummary Summary(const TextModel& m) {
  ModelSummary s{{}, m.Rejected(), m.NonAsciiPos(), m.Utf8Applied(), m.Failures().size()};
  for (const TextRow& row : m.TextRows()) {
    std::string text;
    for (int b = 0; b < row.BlockCount; ++b) {
      const TextBlock& block = m.TextBlocks()[static_cast<std::size_t>(row.FirstBlock + b)];
      text += std::string(m.BlockText(block)) + "@" + std::to_string(block.Color) + "|";
    }
    s.rows.push_back(text);
  }
  EXPECT_EQ(m.TotalRows(), m.RowCount());
  return s;
}

// A text read a few bytes at a time gives the model of the same text read whole: lines
// that run over a part, CR LF and pairs at part ends, colours carried from part to part,
// the final-byte rules, UTF-8 converted part by part; a document the check refuses late,
// and an HTML file (read whole), give their models too.
TEST(DocumentText, ATextReadInPartsGivesTheModelOfTheWholeText) {
  std::string body;
  for (int i = 0; body.size() < 70000; ++i) {
    body += "ab\r\n\x82\xa0\x82\xa0\r\n<font color=#ff0000>red\ttab\n";
    body += std::string(static_cast<std::size_t>(i % 7), 'x') + "\x88\x9f" "</font>\rcr\n";
    if (i % 50 == 0) body += std::string(3000, 'L') + "\n";
  }
  std::string utf8;
  for (int i = 0; utf8.size() < 70000; ++i)
    utf8 += "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 line\t" + std::to_string(i) + "\r\n" + std::string(static_cast<std::size_t>(i % 30), 'u') + "\n";
  const struct {
    const char* name;
    std::string data;
    int forceUtf8 = 0;
    const char* path = "/tmp/a.txt";
  } cases[] = {
      {"text", body},
      {"final NUL", body + "end" + std::string(1, '\0')},
      {"final end-of-file byte", body + "\x1a"},
      {"refused near the end", body + "bell\x07"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + body + "\xE3\x81\x82\n"},
      {"UTF-8 detected", utf8},
      {"UTF-8 read as Shift-JIS", utf8, -1},
      {"Shift-JIS forced through UTF-8", body, 1},
      {"HTML file, read whole", body, 0, "/tmp/a.html"},
  };
  for (const auto& c : cases) {
    for (const int tags : {0, 1}) {
      for (const std::size_t partBytes : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{4} << 20}) {
        SCOPED_TRACE(testing::Message() << c.name << ", tags " << tags << ", parts of " << partBytes);
        document::DocumentBuffer doc;
        doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()}, c.path);
        TextModelOptions o;
        o.DocExt = doc.Ext();
        o.ForceUtf8 = c.forceUtf8;
        o.ColourTagMode = tags;
        o.AscCharsPerLine = 9;
        TextModel inParts;
        TextModel whole;
        const bool partsOk = BuildModelOfDocument(inParts, doc, o, partBytes);
        EXPECT_EQ(partsOk, BuildTextModel(whole, doc.Contiguous(doc.Length()), o));
        EXPECT_EQ(Summary(inParts), Summary(whole));
      }
    }
  }
}

}  // namespace
}  // namespace tyld::ascii
