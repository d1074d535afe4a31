#include "ascii/search_stretches.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ascii/document_text.h"
#include "ascii/row_scan.h"
#include "document/document_buffer.h"
#include "search/string_matcher.h"

namespace tyld::search {
// Runs print as "[first, end) bits".
void PrintTo(const MarkRun& r, std::ostream* os) { *os << "[" << r.first << ", " << r.end << ") " << int{r.bits}; }
}  // namespace tyld::search

namespace tyld::ascii {
namespace {

search::StringSearchState Strings(const std::vector<std::string>& texts) {
  search::StringSearchState state;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::copy(texts[i].begin(), texts[i].end(), state.SearchText[i].begin());
    state.SearchLength[i] = static_cast<std::int32_t>(texts[i].size());
    state.SearchColour[i] = static_cast<int>(i) + 1;
  }
  return state;
}

// The runs of a search of the whole visible text, every row cut.
std::vector<search::MarkRun> WholeSearch(const DisplaySource& source, const RowIndex& index,
                                         const TextModelOptions& o, const search::StringSearchState& state) {
  search::StringMatcher matcher(state);
  EXPECT_TRUE(StreamVisibleText(source, index, o, [&](std::int64_t first, std::span<const std::uint8_t> bytes,
                                                      std::span<const std::int64_t> starts) {
    return matcher.Feed(first, bytes, starts);
  }));
  return matcher.Finish();
}

// A text loaded as a document and indexed as the screen indexes it, with the default options.
struct IndexedText {
  explicit IndexedText(const std::string& text) {
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "/tmp/a.txt");
    index = IndexDocument(doc, o, source);
  }
  document::DocumentBuffer doc;
  TextModelOptions o;
  DisplaySource source;
  RowIndex index;
};

// Ordinary lines of ASCII and Shift-JIS pairs, with the strings planted now and then as
// they are and in every form an occurrence may take in the visible text: split by line
// ends (empty lines too), by a colour tag, a space given by a TAB, across a long line's
// pieces; mostly close to the checkpoints, which fall near every 64 KB.
std::string Document(std::mt19937& rng, const std::vector<std::string>& strings, std::size_t size) {
  std::string d;
  std::size_t nextPlant = 30000;
  // The filler shares no byte with the strings, and has a TAB only every few hundred KB.
  const auto line = [&] {
    const std::size_t chars = rng() % 90;
    for (std::size_t i = 0; i < chars; ++i) {
      const unsigned r = rng() % 10;
      if (r < 3) d += {static_cast<char>(0x89 + rng() % 7), static_cast<char>(0x80 + rng() % 0x1F)};
      else if (r == 4) d += ' ';
      else d += static_cast<char>('g' + rng() % 10);
    }
    if (rng() % 4000 == 0) d += '\t';
    const unsigned e = rng() % 10;
    d += e < 6 ? "\r\n" : e < 9 ? "\n" : "\r";
  };
  while (d.size() < size) {
    line();
    if (d.size() < nextPlant) continue;
    // Near the next multiple of 64 KB, or anywhere.
    nextPlant = rng() % 2 == 0 ? (d.size() / 65536 + 2 + rng() % 3) * 65536 - rng() % 64 : d.size() + 100000 + rng() % 200000;
    const std::string& s = strings[rng() % strings.size()];
    const std::size_t cut = 1 + rng() % std::max<std::size_t>(1, s.size() - 1);
    switch (rng() % 7) {
      case 0: d += s + "\n"; break;
      case 1: d += s.substr(0, cut) + "\r\n" + s.substr(cut); break;
      case 2: d += s.substr(0, cut) + "\n\n\r\n\n" + s.substr(cut); break;
      case 3: d += s.substr(0, cut) + "<font color=#ff0000>" + s.substr(cut) + "</font>"; break;
      case 4: {
        std::string t = s;
        if (const auto space = t.find(' '); space != std::string::npos) t[space] = '\t';
        d += "abcdefg" + t;  // a TAB to a column of 8: one space when it follows 7 characters
        break;
      }
      case 5: d += std::string(1024 - cut, 'L') + s + std::string(3000, 'M'); break;
      default: d += std::string(70000, '\n') + s; break;
    }
  }
  return d;
}

// The search that cuts only the stretches the bytes point to finds every occurrence a
// search of the whole text finds, and no other: strings as they are, split by line ends
// and empty lines, across a tag (colour tags read or not), with a TAB for a space, across
// the pieces of a long line, near checkpoints, ending on a lead byte; several strings at
// once, touching and overlapping; and so when two threads share it. It does skip
// stretches, and a string whose bytes do not turn up anywhere cuts no row at all.
TEST(SearchRows, FindsWhatTheWholeSearchFindsCuttingOnlyWhereOccurrencesMayBe) {
  const std::vector<std::vector<std::string>> sets = {
      {"Tyld5 Tyld5"},
      {"\x82\xa0\x82\xa2"},                           // two kana
      {"ab", "b c", "\x88\x9f"},                      // overlapping and touching strings
      {"x\x88"},                                      // ends on a lead byte
      {"Q"},
  };
  std::mt19937 rng(11);
  for (std::size_t set = 0; set < sets.size(); ++set) {
    for (const int tags : {0, 1}) {
      for (const int perLine : {9, 80}) {
        SCOPED_TRACE(testing::Message() << "set " << set << ", tags " << tags << ", row of " << perLine);
        const std::string data = Document(rng, sets[set], std::size_t{2} << 20) + (set == 4 ? "Q\x1a" : "");
        document::DocumentBuffer doc;
        doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, "/tmp/a.txt");
        TextModelOptions o;
        o.DocExt = doc.Ext();
        o.ColourTagMode = tags;
        o.AscCharsPerLine = perLine;
        DisplaySource source;
        const RowIndex index = IndexDocument(doc, o, source);
        ASSERT_TRUE(index.wasText);
        const search::StringSearchState state = Strings(sets[set]);
        const auto whole = WholeSearch(source, index, o, state);
        const auto found = SearchRows(source, index, o, state);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, whole);
        // Shared by two threads, split in the middle.
        EXPECT_EQ(SearchRows(source, index, o, state, nullptr, nullptr, 0), whole);
        EXPECT_FALSE(whole.empty());
        EXPECT_FALSE(OccursNowhere(source, o, state, {}, 0));
        // Read ahead beside a scan shared by two threads, its parts 64 KB: the same marks.
        StretchesAhead ahead(source, state, tags == 1);
        const RowIndex again = ScanRows(source, o, {}, std::size_t{64} << 10, 0,
                                        [&ahead](int thread, std::int64_t at, std::span<const std::uint8_t> bytes) {
                                          ahead.Look(thread, at, bytes);
                                        });
        EXPECT_EQ(again.checkpoints, index.checkpoints);
        SearchStretches known;
        ASSERT_TRUE(ahead.Stretches(again, known));
        EXPECT_EQ(SearchRows(source, again, o, state, nullptr, nullptr, kSearchSplitBytes, &known), whole);
        EXPECT_TRUE(ahead.For(state, tags == 1));
        EXPECT_FALSE(ahead.For(Strings({"other"}), tags == 1));
        EXPECT_FALSE(StretchesAhead(source, state, tags == 1).Stretches(again, known));  // saw nothing

        SearchStretches stretches;
        ASSERT_TRUE(FindSearchStretches(source, index, search::StringMatcher(state).Strings(), tags == 1, stretches));
        EXPECT_FALSE(stretches.whole);
        std::size_t cut = 0;
        for (const CheckpointSpan& span : stretches.spans) cut += span.end - span.first;
        EXPECT_LT(cut, index.checkpoints.size());
      }
    }
  }
  // A TAB first in the text, or first in a part read, gives the space searched for.
  for (const std::size_t at : {std::size_t{0}, std::size_t{1} << 20}) {
    std::string text(std::size_t{3} << 20, 'a');
    text[at] = '\t';
    for (std::size_t line = 80; line < text.size(); line += 80) text[line] = '\n';
    const IndexedText t(text);
    const search::StringSearchState space = Strings({" "});
    const auto whole = WholeSearch(t.source, t.index, t.o, space);
    EXPECT_FALSE(whole.empty()) << at;
    EXPECT_EQ(SearchRows(t.source, t.index, t.o, space), whole) << at;
  }
  // The only occurrence in a long text has a TAB's space in it; the other TABs have no string
  // beside them and mark nothing.
  {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{3} << 20); ++i)
      text += i == 30000 ? "xxTyld5\tTyld5\n" : "abc\tdef\n";  // seven characters, then one space
    const IndexedText t(text);
    const search::StringSearchState words = Strings({"Tyld5 Tyld5"});
    const auto whole = WholeSearch(t.source, t.index, t.o, words);
    EXPECT_EQ(whole.size(), 1u);
    EXPECT_EQ(SearchRows(t.source, t.index, t.o, words), whole);
    SearchStretches stretches;
    ASSERT_TRUE(FindSearchStretches(t.source, t.index, search::StringMatcher(words).Strings(), false, stretches));
    EXPECT_FALSE(stretches.whole);
    EXPECT_LE(stretches.spans.size(), 1u);
  }
  // Nowhere in the bytes: nothing to cut.
  const IndexedText t(std::string(std::size_t{300} << 10, 'a'));
  SearchStretches stretches;
  ASSERT_TRUE(FindSearchStretches(t.source, t.index, {"zz"}, false, stretches));
  EXPECT_FALSE(stretches.whole);
  EXPECT_TRUE(stretches.spans.empty());
}

// Told with no row cut but around the places where a string could be: a long text of
// ordinary lines, TABs between letters no space in the strings stands beside (also where the
// parts read meet), holds them nowhere. Planted in it anywhere (at a part's end, over the
// middle where two threads meet, at the text's end) in any form an occurrence may take in
// the visible text, they occur; a TAB beside them that shows as more spaces than they hold
// is no occurrence. A search of the whole text agrees each time. A control byte the caller
// asks about, a stop, converted text and a refused or small document cannot tell.
TEST(OccursNowhere, TellsFromTheBytesAloneWhenNoStringCanOccur) {
  std::mt19937 rng(5);
  std::string filler;
  while (filler.size() < (std::size_t{3} << 20) + 12345) {
    for (std::size_t i = 0, n = rng() % 100; i < n; ++i) {
      const unsigned r = rng() % 10;
      if (r < 3) filler += std::array<const char*, 3>{"\x82\xa0", "\x8a\xbf", "\x95\xb6"}[rng() % 3];
      else if (r < 5) filler += r == 3 ? " " : "g\t";
      else filler += static_cast<char>('g' + rng() % 10);
    }
    filler += rng() % 2 != 0 ? "\r\n" : "\n";
  }
  const std::size_t mib = std::size_t{1} << 20;
  const std::size_t middle = filler.size() / 2;
  // TABs last and first in a part read, and where the threads meet.
  filler.replace(mib - 2, 3, "5\tg");
  filler.replace(2 * mib - 1, 3, "g\tT");
  filler.replace(middle - 1, 3, "g\tg");
  const search::StringSearchState state = Strings({"Tyld5 Tyld5", "Qz"});
  const auto nowhere = [&](const std::string& text, int tags, std::int64_t split) {
    IndexedText t(text);
    t.o.ColourTagMode = tags;
    return OccursNowhere(t.source, t.o, state, {}, split);
  };
  for (const std::int64_t split : {std::int64_t{0}, kSearchSplitBytes}) {
    EXPECT_TRUE(nowhere(filler, 0, split));
    EXPECT_TRUE(nowhere(filler, 1, split));
  }
  const struct {
    const char* form;
    std::string text;
    bool occurs;
  } forms[] = {
      {"as it is", "Tyld5 Tyld5", true},
      {"split by a line end", "Tyl\r\nd5 Tyld5", true},
      {"split by empty lines", "Tyld5 \n\n\r\nTyld5", true},
      {"a TAB for its space", "abTyld5\tTyld5", true},  // seven characters, then one space
      {"a TAB of eight spaces", "abcTyld5\tTyld5", false},
      {"a TAB in a long line", std::string(3000, 'g') + "Tyld5\tTyld5" + std::string(3000, 'h'), false},
      {"across a colour tag", "Tyld<font color=#ff0000>5 Ty</font>ld5", true},
      {"the other string", "xQz", true},
  };
  for (const auto& f : forms) {
    for (const std::size_t at : {std::size_t{0}, mib - 3, mib, middle - 4, middle + 1, filler.size() - 1}) {
      SCOPED_TRACE(testing::Message() << f.form << " at " << at);
      std::string text = filler;
      text.insert(at, "\n" + f.text + "\n");
      const int tags = std::string_view(f.form) == "across a colour tag" ? 1 : 0;
      EXPECT_EQ(nowhere(text, tags, 0), !f.occurs);
      EXPECT_EQ(nowhere(text, tags, kSearchSplitBytes), !f.occurs);
      IndexedText t(text);
      t.o.ColourTagMode = tags;
      t.index = IndexDocument(t.doc, t.o, t.source);
      EXPECT_EQ(WholeSearch(t.source, t.index, t.o, state).empty(), !f.occurs);
    }
  }
  {
    // A control byte asked about stops the reading; a stop too.
    std::string bell = filler;
    bell[2 * mib + 7] = '\x07';
    IndexedText t(bell);
    EXPECT_TRUE(OccursNowhere(t.source, t.o, state, 0));
    EXPECT_FALSE(OccursNowhere(t.source, t.o, state, std::uint32_t{1} << 7));
    EXPECT_TRUE(OccursNowhere(t.source, t.o, state, std::uint32_t{1} << 8));
    const std::atomic<bool> stop{true};
    t.o.Stop = &stop;
    EXPECT_FALSE(OccursNowhere(t.source, t.o, state));
  }
  const auto documentNowhere = [&](const std::string& text, std::optional<platform::TextEncoding> encoding) {
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "/tmp/a.txt");
    TextModelOptions o;
    o.DocExt = doc.Ext();
    o.Encoding = encoding;
    return DocumentShowsNowhere(doc, o, state);
  };
  const std::string big = filler + filler;  // big enough to be checked as it is read
  EXPECT_TRUE(documentNowhere(big, std::nullopt));
  EXPECT_FALSE(documentNowhere(big, platform::TextEncoding::Utf8));
  EXPECT_FALSE(documentNowhere(filler, std::nullopt));
  std::string refused = big;
  refused[5 * mib] = '\x01';
  EXPECT_FALSE(documentNowhere(refused, std::nullopt));
}

// Read by two threads, the text is split at a checkpoint in its middle: an occurrence over
// that checkpoint (inside a long line) is found, though it is the only one around.
TEST(SearchRows, AnOccurrenceOverTheSplitBetweenTwoThreadsIsFound) {
  std::string data;
  for (int i = 0; data.size() < (std::size_t{600} << 10); ++i) data += "line " + std::to_string(i) + "\r\n";
  data += std::string(std::size_t{300} << 10, 'L') + "\r\n";
  for (int i = 0; data.size() < (std::size_t{1500} << 10); ++i) data += "line " + std::to_string(i) + "\r\n";
  document::DocumentBuffer doc;
  const auto load = [&] { doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, "/tmp/a.txt"); };
  load();
  TextModelOptions o;
  DisplaySource source;
  RowIndex index = IndexDocument(doc, o, source);
  const std::int64_t middle = static_cast<std::int64_t>(data.size()) / 2;
  const auto split = std::partition_point(index.checkpoints.begin(), index.checkpoints.end(),
                                          [middle](const RowCheckpoint& c) { return c.source < middle; });
  ASSERT_NE(split, index.checkpoints.end());
  const auto at = static_cast<std::size_t>(split->source);
  ASSERT_EQ(data.substr(at - 2, 5), "LLLLL");  // inside the long line
  data.replace(at - 2, 5, "Tyld5");
  load();
  index = IndexDocument(doc, o, source);
  const search::StringSearchState state = Strings({"Tyld5"});
  const auto whole = WholeSearch(source, index, o, state);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(SearchRows(source, index, o, state, nullptr, nullptr, 0), whole);
}

// Strings the bytes cannot tell about (a line-end or TAB byte in them), converted text and
// text found nearly everywhere are searched whole, with the same result.
TEST(SearchRows, SearchesTheWholeTextWhereTheBytesCannotTell) {
  std::string sjis;
  for (int i = 0; sjis.size() < (std::size_t{5} << 20); ++i) sjis += "a line of text " + std::to_string(i) + "\r\n";
  std::string utf8;
  for (int i = 0; utf8.size() < (std::size_t{300} << 10); ++i) utf8 += "\xE3\x81\x82 line " + std::to_string(i) + "\n";
  const struct {
    const char* name;
    std::string data;
    std::vector<std::string> strings;
  } cases[] = {
      {"a TAB in the string", sjis, {"a\tb"}},
      {"a line end in it", sjis, {"0\r\n"}},
      {"found everywhere", sjis, {"line"}},
      {"converted from UTF-8", utf8, {"\x82\xa0 line 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document::DocumentBuffer doc;
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()}, "/tmp/a.txt");
    TextModelOptions o;
    o.DocExt = doc.Ext();
    DisplaySource source;
    const RowIndex index = IndexDocument(doc, o, source);
    const search::StringSearchState state = Strings(c.strings);
    SearchStretches stretches;
    ASSERT_TRUE(FindSearchStretches(source, index, search::StringMatcher(state).Strings(), false, stretches));
    EXPECT_TRUE(stretches.whole);
    const auto found = SearchRows(source, index, o, state);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, WholeSearch(source, index, o, state));
    EXPECT_EQ(SearchRows(source, index, o, state, nullptr, nullptr, 0), found);
  }
}

// After an edit cut again in place, the search made again around it only, the marks before
// it kept and those after it moved, are the marks of a whole search: for edits that make and
// break occurrences, move the text after them (line ends added and taken, a colour tag
// broken, a long line cut) or change where characters start; and back again on undo.
TEST(SearchRows, MarksSearchedAgainAroundAnEditAreThoseOfAWholeSearch) {
  std::string body;
  for (int i = 0; body.size() < (std::size_t{700} << 10); ++i) {
    body += "line " + std::to_string(i) + " Tyld5 Tyld5 ";
    if (i % 3 == 0) body += "<font color=#00ff00>Ty</font>ld5 ";
    if (i % 5 == 0) body += "\x82\xa0\x82\xa0x";
    if (i % 7 == 0) body += "Tyl\r\nd5";
    if (i % 1000 == 0) body += std::string(3000, 'L');
    body += "\r\n";
  }
  const auto at = [&body](const std::string& what, std::size_t from) {
    const std::size_t p = body.find(what, from);
    EXPECT_NE(p, std::string::npos) << what;
    return static_cast<document::Offset>(p);
  };
  TextModelOptions o;
  o.DocExt = ".prn";
  o.ColourTagMode = 1;
  o.AscCharsPerLine = 20;
  const auto load = [&body](document::DocumentBuffer& doc) {
    doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(body.data()), body.size()}, "/tmp/a.prn");
  };
  // Edits next to a checkpoint, where an occurrence may run over it.
  document::DocumentBuffer plain;
  load(plain);
  DisplaySource plainSource;
  const document::Offset checkpoint = IndexDocument(plain, o, plainSource).checkpoints.at(5).source;
  const struct {
    const char* name;
    document::Offset offset;
    std::string bytes;
  } edits[] = {
      {"just before a checkpoint", checkpoint - 3, "Tyld5"},
      {"at a checkpoint", checkpoint, "5 Ty"},
      {"a line end after a checkpoint", checkpoint + 1, "\n"},
      {"a byte before a checkpoint", checkpoint - 1, "X"},
      {"an occurrence made", at("line ", 300000), "Tyld5"},
      {"an occurrence broken", at("Tyld5", 300000) + 2, "X"},
      {"a line end added inside one", at("Tyld5", 300000) + 2, "\n"},
      {"a line end taken out", at("Tyl\r\n", 300000) + 3, "xx"},
      {"a colour tag broken", at("<font", 300000) + 1, "x"},
      {"a pair broken before one", at("\x82\xa0\x82\xa0", 300000) + 2, "T"},
      {"a long line cut", at("LLLL", 300000) + 1500, "\r\n"},
  };
  const search::StringSearchState state = Strings({"Tyld5", "5 Ty", "\x82\xa0"});
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    document::DocumentBuffer doc;
    load(doc);
    DisplaySource source;
    RowIndex index = IndexDocument(doc, o, source);
    const auto runs = SearchRows(source, index, o, state);
    ASSERT_TRUE(runs.has_value());
    std::vector<document::ByteWrite> writes;
    for (std::size_t i = 0; i < e.bytes.size(); ++i)
      writes.push_back({e.offset + static_cast<document::Offset>(i), static_cast<std::uint8_t>(e.bytes[i])});
    const document::Offset end = e.offset + static_cast<document::Offset>(e.bytes.size());
    std::vector<search::MarkRun> marks = *runs;
    for (const bool undo : {false, true}) {
      SCOPED_TRACE(undo ? "undone" : "done");
      ASSERT_TRUE(undo ? doc.Undo() : doc.WriteBytes(writes));
      const RowIndex before = index;
      ASSERT_TRUE(UpdateRowsOfEdit(doc, source, index, e.offset, end, o));
      const auto whole = SearchRows(source, index, o, state);
      const auto again = SearchRowsAfterEdit(source, before, index, e.offset, end, o, state, marks);
      ASSERT_TRUE(whole.has_value());
      ASSERT_TRUE(again.has_value());
      EXPECT_EQ(*again, *whole);
      marks = *again;
      if (undo) EXPECT_EQ(*again, *runs);
      else EXPECT_NE(*again, *runs);
    }
  }
}

}  // namespace
}  // namespace tyld::ascii
