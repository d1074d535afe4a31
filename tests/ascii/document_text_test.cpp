#include "ascii/document_text.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ascii/row_scan.h"
#include "ascii/text_model.h"
#include "document/document_buffer.h"
#include "platform/codepage.h"
#include "platform/encoding_detection.h"
#include "platform/text_encoding.h"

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
  return s;
}

// The rows of the document as the screen cuts them (an index, then rows laid out from it)
// summed up, with the index's own state.
ModelSummary ScreenRows(const document::DocumentBuffer& doc, const TextModelOptions& o, RowIndex& index,
                        DisplaySource& source, std::size_t partBytes = std::size_t{64} << 10,
                        std::int64_t splitBytes = kScanSplitBytes) {
  index = IndexDocument(doc, o, source, {}, partBytes, splitBytes);
  EXPECT_TRUE(index.complete);
  const TextModel all = LayoutRows(source, index, 0, index.totalRows, o);
  EXPECT_EQ(all.RowCount(), index.totalRows);
  EXPECT_EQ(all.LcBufUsed(), index.visibleBytes);
  return Summary(all);
}

// UTF-8 text as UTF-16 of either byte order, with or without its byte-order mark.
std::string Utf16(const std::string& utf8, bool le, bool mark) {
  std::u16string units = mark ? u"\uFEFF" : u"";
  units += QString::fromStdString(utf8).toStdU16String();
  std::string out;
  for (const char16_t u : units) {
    const auto hi = static_cast<char>(u >> 8);
    const auto lo = static_cast<char>(u & 0xFF);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

std::string Mixed(std::size_t size) {
  std::string body;
  for (int i = 0; body.size() < size; ++i) {
    body += "ab\r\n\x82\xa0\x82\xa0\r\n<font color=#ff0000>red\ttab\n";
    body += std::string(static_cast<std::size_t>(i % 7), 'x') + "\x88\x9f" "</font>\rcr\n";
    if (i % 50 == 0) body += std::string(3000, 'L') + "\n";
    if (i % 400 == 0) body += std::string(70000, 'H') + "\x82\xa0" + std::string(900, 'h') + "\n";
  }
  return body;
}

// A document cut by the screen (an index with checkpoints, its rows laid out again from
// them) gives the rows of the same text built whole, read in any part size: lines that run
// over parts and checkpoints, CR LF and pairs at part ends, colours carried along, the
// final-byte rules, UTF-8 converted part by part; a document the check refuses late, and an
// HTML file (read whole), give their state too. Any stretch of rows laid out alone is that
// stretch of the whole, and each visible byte is found in its row.
TEST(DocumentText, TheRowsCutFromCheckpointsAreTheRowsOfTheWholeText) {
  const std::string body = Mixed(300000);
  std::string utf8;
  for (int i = 0; utf8.size() < 200000; ++i)
    utf8 += "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 line\t" + std::to_string(i) + "\r\n" + std::string(static_cast<std::size_t>(i % 30), 'u') + "\n";
  std::string longLine;  // kana and ASCII, cut into parts at every alignment
  for (int i = 0; longLine.size() < 40000; ++i) longLine += i % 7 == 0 ? "a\t" : "\xE3\x81\x82";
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
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8 + "\xE3\x81\x82\n"},
      {"UTF-8 detected", utf8},
      {"UTF-8 with a line too long to read whole", utf8 + std::string(3, 'x') + longLine + "\n" + utf8},
      {"UTF-8 starting with one", longLine + "\n" + utf8, 1},
      {"UTF-16 with one", Utf16(utf8 + longLine + "\n" + utf8, false, true)},
      {"UTF-8 read as Shift-JIS", utf8, -1},
      {"Shift-JIS forced through UTF-8", body, 1},
      {"HTML file, read whole", body, 0, "/tmp/a.html"},
      // (Ending in a kana: the whole build is given the shown 0x1A for a final 0x00.)
      {"UTF-16LE with a byte-order mark", Utf16(utf8 + "あ", true, true)},
      {"UTF-16BE without one", Utf16(utf8, false, false)},
      {"UTF-16 refused near the end", Utf16(utf8 + "bell\x07", false, true)},
      {"ISO-2022-JP, held whole", "\x1b$B$F$-$9$H\x1b(B line\r\n" + std::string(3000, 'j') + "\n\x1b$B$\"\x1b(B\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    for (const int tags : {0, 1}) {
      for (const std::size_t partBytes : {std::size_t{7}, std::size_t{1000}, std::size_t{64} << 10}) {
        SCOPED_TRACE(testing::Message() << c.name << ", tags " << tags << ", parts of " << partBytes);
        document::DocumentBuffer doc;
        doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()}, c.path);
        TextModelOptions o;
        o.DocExt = doc.Ext();
        if (c.forceUtf8 != 0)
          o.Encoding = c.forceUtf8 > 0 ? platform::TextEncoding::Utf8 : platform::TextEncoding::ShiftJis;
        o.ColourTagMode = tags;
        o.AscCharsPerLine = 9;
        o.AscLinesPerPage = 7;
        TextModel whole;
        const bool wholeOk = BuildTextModel(whole, doc.Contiguous(doc.Length()), o);
        RowIndex index;
        DisplaySource source;
        // Parts of 1000 bytes: the scan is shared by two threads (where the source allows), and
        // its index is the one of a scan alone.
        const std::int64_t split = partBytes == 1000 ? 0 : INT64_MAX;
        EXPECT_EQ(ScreenRows(doc, o, index, source, partBytes, split), Summary(whole));
        if (split == 0) {
          DisplaySource alone;
          EXPECT_EQ(index, IndexDocument(doc, o, alone, {}, partBytes, INT64_MAX));
        }
        EXPECT_EQ(index.wasText, wholeOk);
        EXPECT_EQ(index.ColumnPageCount(), whole.ColumnPageCount());
        if (partBytes != 1000 || whole.RowCount() == 0) continue;
        // The visible text streamed part by part is the whole text, its row starts the
        // whole text's.
        std::string streamed;
        std::vector<std::int64_t> starts;
        EXPECT_TRUE(StreamVisibleText(source, index, o, [&](std::int64_t first, std::span<const std::uint8_t> bytes,
                                                             std::span<const std::int64_t> rowStarts) {
          EXPECT_EQ(first, static_cast<std::int64_t>(streamed.size()));
          streamed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          starts.insert(starts.end(), rowStarts.begin(), rowStarts.end());
          return true;
        }));
        EXPECT_EQ(streamed, whole.LcBuf());
        std::vector<std::int64_t> wholeStarts;
        for (const TextRow& row : whole.TextRows())
          if (row.BlockCount > 0) wholeStarts.push_back(whole.TextBlocks()[static_cast<std::size_t>(row.FirstBlock)].Offset);
        EXPECT_EQ(starts, wholeStarts);
        EXPECT_GT(index.checkpoints.size(), c.data.size() / (std::size_t{128} << 10));
        const std::vector<std::string> all = Summary(whole).rows;
        for (const std::int64_t first : {std::int64_t{0}, std::int64_t{1}, index.totalRows / 3, index.totalRows - 5}) {
          const TextModel part = LayoutRows(source, index, first, 40, o);
          EXPECT_EQ(part.RowBase(), first);
          const std::vector<std::string> rows = Summary(part).rows;
          ASSERT_LE(first + static_cast<std::int64_t>(rows.size()), static_cast<std::int64_t>(all.size()));
          EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin() + first));
          EXPECT_EQ(part.LcBuf(), whole.LcBuf().substr(static_cast<std::size_t>(part.VisibleBase()), part.LcBuf().size()));
        }
        const auto rowOf = [&whole](std::int64_t visible) {
          const auto blocks = whole.TextBlocks();
          const auto rows = whole.TextRows();
          const auto b = std::partition_point(blocks.begin(), blocks.end(), [visible](const TextBlock& x) {
                           return x.Offset + x.Length <= visible;
                         }) - blocks.begin();
          return std::partition_point(rows.begin(), rows.end(), [b](const TextRow& x) {
                   return x.FirstBlock + x.BlockCount <= b;
                 }) - rows.begin();
        };
        // Bytes asked in rising order, many to a stretch, and one alone.
        VisibleRowFinder finder(source, index, o);
        std::vector<std::int64_t> asked;
        for (std::int64_t visible = 0; visible < index.visibleBytes; visible += 37 + visible % 5000) {
          ASSERT_EQ(finder.RowOf(visible), rowOf(visible)) << visible;
          asked.push_back(visible);
        }
        // The same, a half each on two threads.
        const std::vector<std::int64_t> rows = RowsOfVisible(source, index, o, asked, 1);
        ASSERT_EQ(rows.size(), asked.size());
        for (std::size_t i = 0; i < asked.size(); ++i) ASSERT_EQ(rows[i], rowOf(asked[i])) << asked[i];
        EXPECT_EQ(RowOfVisible(source, index, index.visibleBytes - 1, o), rowOf(index.visibleBytes - 1));
      }
    }
  }
}

// A big document is checked as it is cut: a byte refused near its end, or at its start,
// refuses it where the check alone does, with no rows; one it passes has every row, also
// when it holds a byte that refuses only outside a pair.
TEST(DocumentText, ABigDocumentCheckedBesideItsCutIsRefusedWhereTheCheckSays) {
  const std::string body = Mixed(std::size_t{5} << 20);
  const std::size_t line = body.find('\n', std::size_t{3} << 20) + 1;
  const std::string trail = body.substr(0, line) + "\x82\x07\n" + body.substr(line);
  for (const std::string& doc : {body + "bell\x07 and more\n", "\x01" + body, body, trail}) {
    document::DocumentBuffer buffer;
    buffer.LoadBytes({reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size()}, "/tmp/a.txt");
    TextModelOptions o;
    o.DocExt = buffer.Ext();
    DisplaySource source;
    const RowIndex index = IndexDocument(buffer, o, source);
    const std::int64_t refused = FindNonTextByte({reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size()});
    EXPECT_TRUE(index.complete);
    EXPECT_EQ(index.rejected, refused >= 0);
    EXPECT_EQ(index.rejected ? index.nonAsciiPos : -1, refused);
    EXPECT_EQ(index.totalRows == 0, refused >= 0);
    EXPECT_EQ(source.Empty(), refused >= 0);
    if (refused >= 0) continue;
    TextModel whole;
    BuildTextModel(whole, buffer.Contiguous(buffer.Length()), o);
    EXPECT_EQ(index.totalRows, whole.TotalRows());
    EXPECT_EQ(index.clean, doc != trail);
  }
}

// The first rows handed over while the cut goes on are the whole cut's first rows, whatever
// their end cuts through; a stop leaves an incomplete index.
TEST(DocumentText, EarlyRowsAreTheFirstRowsAndAStopLeavesTheCutIncomplete) {
  const std::string body = Mixed(400000);
  document::DocumentBuffer doc;
  doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, "/tmp/a.prn");
  TextModelOptions o;
  o.DocExt = doc.Ext();
  o.ColourTagMode = 1;
  o.AscCharsPerLine = 50;
  o.AscLinesPerPage = 20;
  std::optional<RowIndex> early;
  DisplaySource source;
  const RowIndex index = IndexDocument(doc, o, source, [&early](const RowIndex& so) {
    if (!early && so.totalRows > 1000) early = so;
  });
  ASSERT_TRUE(early);
  EXPECT_FALSE(early->complete);
  const TextModel first = LayoutRows(source, *early, 0, early->totalRows, o);
  EXPECT_TRUE(first.Partial());
  EXPECT_EQ(first.RowCount(), early->totalRows);
  const TextModel whole = LayoutRows(source, index, 0, early->totalRows, o);
  EXPECT_FALSE(whole.Partial());
  EXPECT_EQ(Summary(first), Summary(whole));

  std::atomic<bool> stop{false};
  TextModelOptions stopping = o;
  stopping.Stop = &stop;
  const RowIndex stopped = IndexDocument(doc, stopping, source, [&stop](const RowIndex& so) {
    if (so.totalRows > 100) stop.store(true);
  });
  EXPECT_FALSE(stopped.complete);
  EXPECT_TRUE(stopped.failures.empty());
  EXPECT_LT(stopped.totalRows, index.totalRows);
}

// A scan shared by two threads gives the index of a scan alone: the later half starting in
// another colour than the first half's cut reaches it in (met after a tag sets the same
// colour, or never), a line longer than a part over the middle, a final end-of-file byte. A
// stop, also while the first half waits for the later one, leaves an incomplete index.
TEST(DocumentText, AScanSharedByTwoThreadsIsTheScanAlone) {
  const std::string body = Mixed(200000);
  std::string held = "<font color=#00ff00>";
  while (held.size() < 200000) held += "ab\x82\xa0\tcd " + std::to_string(held.size()) + "\r\n";
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"colours set again after the middle", body},
      {"a colour held to the end", held},
      {"a long line over the middle", body.substr(0, 90000) + std::string(150000, 'L') + "\n" + body.substr(0, 90000)},
      {"an end-of-file byte", body + "\x1a"},
  };
  for (const auto& c : cases) {
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()}, "/tmp/a.txt");
    const DisplaySource source = DisplaySource::OfDocument(doc, 0, std::nullopt);
    for (const int tags : {0, 1}) {
      for (const std::size_t partBytes : {std::size_t{1000}, std::size_t{64} << 10}) {
        SCOPED_TRACE(testing::Message() << c.name << ", tags " << tags << ", parts of " << partBytes);
        TextModelOptions o;
        o.ColourTagMode = tags;
        o.AscCharsPerLine = 11;
        o.AscLinesPerPage = 7;
        const RowIndex alone = ScanRows(source, o, {}, partBytes, INT64_MAX);
        EXPECT_TRUE(alone.complete);
        EXPECT_EQ(ScanRows(source, o, {}, partBytes, 0), alone);

        std::atomic<bool> stop{false};
        o.Stop = &stop;
        const RowIndex early = ScanRows(source, o, [&stop](const RowIndex& so) {
          if (so.totalRows > 100) stop.store(true);
        }, partBytes, 0);
        EXPECT_FALSE(early.complete);
        EXPECT_LT(early.totalRows, alone.totalRows);
        // Stopped when told the same count again, as it is while it waits (if it does).
        stop.store(false);
        std::int64_t last = -1;
        const RowIndex waited = ScanRows(source, o, [&](const RowIndex& so) {
          if (so.totalRows == last) stop.store(true);
          last = so.totalRows;
        }, partBytes, 0);
        EXPECT_EQ(waited.complete, !stop.load());
        if (!waited.complete) {
          EXPECT_LT(waited.totalRows, alone.totalRows);
        }
      }
    }
  }
}

// An edit cuts the rows again from the checkpoint before it until they meet the old ones:
// the index and every row are then those of a cut from scratch, for an edit inside a row, at
// a row's end, through a pair, inside a colour tag, adding or removing a line end, at
// either end of the text; and again after its undo.
TEST(DocumentText, RowsCutAgainAfterAnEditAreThoseOfAWholeCut) {
  std::string body = Mixed(300000);
  const auto at = [&body](const std::string& what, std::size_t from) {
    const std::size_t p = body.find(what, from);
    EXPECT_NE(p, std::string::npos) << what;
    return static_cast<document::Offset>(p);
  };
  const struct {
    const char* name;
    document::Offset offset;
    std::string bytes;
    bool moves;  // the rows after it move
  } edits[] = {
      {"inside a row", at("red", 150000) + 1, "X", false},
      {"at a row end", at("ab\r\n", 150000) + 1, "Z", false},
      {"through a pair", at("\x82\xa0\x82\xa0", 150000), "x", true},
      {"inside a colour tag", at("<font", 150000) + 2, "x", true},
      {"a line end added", at("red", 150000), "\n", true},
      {"a line end removed", at("tab\n", 150000) + 3, "t", true},
      {"a long line cut", at("HHHH", 100000) + 30000, "\n", true},
      {"at the start", 0, "\t\t", true},
      {"at the end", static_cast<document::Offset>(body.size() - 2), "\n\n", true},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, "/tmp/a.prn");
    TextModelOptions o;
    o.DocExt = doc.Ext();
    o.ColourTagMode = 1;
    o.AscCharsPerLine = 20;
    o.AscLinesPerPage = 30;
    RowIndex index;
    DisplaySource source;
    const ModelSummary before = ScreenRows(doc, o, index, source);
    const RowIndex old = index;
    std::vector<document::ByteWrite> writes;
    for (std::size_t i = 0; i < e.bytes.size(); ++i)
      writes.push_back({e.offset + static_cast<document::Offset>(i), static_cast<std::uint8_t>(e.bytes[i])});
    ASSERT_TRUE(doc.WriteBytes(writes));
    const document::Offset end = e.offset + static_cast<document::Offset>(e.bytes.size());
    ASSERT_TRUE(UpdateRowsAfterEdit(source, index, e.offset, end, o));
    RowIndex fresh;
    DisplaySource freshSource;
    const ModelSummary after = ScreenRows(doc, o, fresh, freshSource);
    EXPECT_EQ(index, fresh);
    EXPECT_EQ(Summary(LayoutRows(source, index, 0, index.totalRows, o)), after);
    EXPECT_EQ(after != before, true);
    if (!e.moves) {
      EXPECT_EQ(index.totalRows, old.totalRows);
    }

    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(UpdateRowsAfterEdit(source, index, e.offset, end, o));
    EXPECT_EQ(index, old);
  }
}

// The screen cuts the rows of an edit again only where that is all the edit changes: not
// for a byte that refuses the text, nor in the first bytes (they choose the encoding), nor
// in text shown converted.
TEST(DocumentText, AnEditIsCutAgainInPlaceOnlyWhereItChangesNothingElse) {
  const std::string body = Mixed(300000);
  const struct {
    const char* name;
    document::Offset offset;
    std::uint8_t value;
    bool utf8;
    bool inPlace;
  } edits[] = {
      {"a letter", 200000, 'Q', false, true},
      {"a control byte", 200000, 0x01, false, false},
      {"in the first bytes", 100, 'Q', false, false},
      {"text shown converted", 200000, 'Q', true, false},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, "/tmp/a.txt");
    TextModelOptions o;
    o.DocExt = doc.Ext();
    if (e.utf8) o.Encoding = platform::TextEncoding::Utf8;
    DisplaySource source;
    RowIndex index = IndexDocument(doc, o, source);
    const document::ByteWrite write{e.offset, e.value};
    ASSERT_TRUE(doc.WriteBytes({&write, 1}));
    EXPECT_EQ(UpdateRowsOfEdit(doc, source, index, e.offset, e.offset + 1, o), e.inPlace);
    if (!e.inPlace) continue;
    DisplaySource fresh;
    EXPECT_EQ(index, IndexDocument(doc, o, fresh));
  }
}


// Every text of the generated corpus in every encoding, detected and asked for, shows the
// characters Python decodes it to (through code page 932) on the ASCII screen, UTF-16 with
// and without its byte-order mark included; an EUC-JP file read as Shift-JIS shows its bytes.
TEST(DocumentText, EveryCorpusEncodingShowsItsCharacters) {
  const std::string dir = TYLD_ENCODING_CORPUS;
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto withoutLineEnds = [](std::string s) {
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
  };
  std::istringstream manifest(read(dir + "/manifest.tsv"));
  std::string file, name, bom, sizeClass, expectedFile;
  int files = 0;
  while (manifest >> file >> name >> bom >> sizeClass >> expectedFile) {
    ++files;
    const std::string bytes = read(dir + "/" + file);
    const std::string expected =
        withoutLineEnds(platform::codepage::FromUtf8(read(dir + "/" + expectedFile)));
    const auto encoding = platform::EncodingFromName(name);
    ASSERT_TRUE(encoding);
    std::vector<std::pair<std::optional<platform::TextEncoding>, std::string>> readings = {
        {std::nullopt, expected}, {encoding, expected}};
    if (*encoding == platform::TextEncoding::EucJp)
      readings.emplace_back(platform::TextEncoding::ShiftJis, withoutLineEnds(bytes));
    for (const auto& [asked, want] : readings) {
      SCOPED_TRACE(testing::Message() << file << " read as " << (asked ? platform::EncodingName(*asked) : "detected"));
      document::DocumentBuffer doc;
      doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "/tmp/" + file);
      TextModelOptions o;
      o.DocExt = doc.Ext();
      o.Encoding = asked;
      o.AscCharsPerLine = 70;
      DisplaySource source;
      const RowIndex index = IndexDocument(doc, o, source);
      ASSERT_TRUE(index.wasText);
      EXPECT_EQ(index.convertedFrom, *encoding == platform::TextEncoding::ShiftJis || asked == platform::TextEncoding::ShiftJis
                                         ? std::nullopt : encoding);
      std::string shown;
      ASSERT_TRUE(StreamVisibleText(source, index, o, [&shown](std::int64_t, std::span<const std::uint8_t> bytes,
                                                               std::span<const std::int64_t>) {
        shown.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
      }));
      EXPECT_TRUE(shown == want) << "first difference at byte "
                                 << std::mismatch(shown.begin(), shown.end(), want.begin(), want.end()).first - shown.begin();
    }
  }
  EXPECT_GT(files, 100);
}

// UTF-16 is checked by its code units, not its bytes: "、" (bytes 01 30) is text, U+0007 is
// refused at the offset of its unit; text in the wrong UTF-16 order shows "・" and never aborts.
TEST(DocumentText, Utf16IsCheckedByItsUnits) {
  const struct {
    const char* name;
    std::string data;
    std::optional<platform::TextEncoding> asked;
    bool text;
    std::int64_t refusedAt;
  } cases[] = {
      {"comma", Utf16("あ、い\n", true, true), std::nullopt, true, 0},
      {"bell", Utf16("あい\a\n", true, true), std::nullopt, false, 6},
      {"bell in the last unit, whose 0x00 is shown as 0x1A", Utf16("ab\a", true, true), std::nullopt, false, 6},
      {"bell, big-endian asked for", Utf16("abcdefgh\a", false, false), platform::TextEncoding::Utf16Be, false, 16},
      {"wrong order asked for", Utf16("あい\n", true, false), platform::TextEncoding::Utf16Be, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()}, "/tmp/u.txt");
    TextModelOptions o;
    o.Encoding = c.asked;
    DisplaySource source;
    const RowIndex index = IndexDocument(doc, o, source);
    EXPECT_EQ(index.wasText, c.text);
    EXPECT_EQ(index.rejected, !c.text);
    EXPECT_EQ(index.nonAsciiPos, c.text ? 0 : c.refusedAt);
    EXPECT_EQ(index.totalRows, c.text ? 1 : 0);
  }
}

// An HTML file is read through for a UTF-8 charset declared anywhere, a piece at a time: at
// its start, across the first piece's end, at its very end; an encoding asked for, or
// another extension, is not looked for.
TEST(DocumentText, AnHtmlFileIsReadThroughForItsCharset) {
  const std::string filler(std::size_t{3} << 20, 'a');
  const std::string declared = "<meta charset=\"utf-8\">";
  const struct {
    const char* name;
    std::string data;
    const char* path;
    bool utf8;
  } cases[] = {
      {"at the start", declared + filler, "/tmp/a.html", true},
      {"across the first piece's end", filler.substr(0, (std::size_t{1} << 20) - 12) + declared + filler, "/tmp/a.htm", true},
      {"at the end", filler + "<META CHARSET=UTF-8>", "/tmp/a.HTML", true},
      {"nowhere", filler + "<meta charset=\"shift_jis\">", "/tmp/a.html", false},
      {"not HTML", filler + declared, "/tmp/a.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()}, c.path);
    TextModelOptions o;
    o.DocExt = doc.Ext();
    std::vector<std::uint8_t> head;
    const std::optional<DisplayChoice> choice = ChooseDocumentDisplay(doc, o, head);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Utf8(), c.utf8);
    EXPECT_LE(head.size(), platform::kDetectionBytes + 1);  // the rest is never held
    o.Encoding = platform::TextEncoding::ShiftJis;
    EXPECT_FALSE(ChooseDocumentDisplay(doc, o, head)->Utf8());
  }
}

}  // namespace
}  // namespace tyld::ascii
