// tyld-render end to end: files in, pages out, checked against the files' own bytes.
#include "render/render_job.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <signal.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "document/document_buffer.h"
#include "platform/version.h"
#include "platform/codepage.h"
#include "render/render_batch.h"
#include "render/render_options.h"
#include "settings/page_format.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "../support/test_workspace.h"

namespace tyld::render {
namespace {

class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const QString path = dir_.filePath(QString::fromStdString(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path.toStdString();
  }

  // Runs with the given arguments as tyld-render does; returns the exit code, fills out/err.
  int Run(const std::vector<std::string>& args, const std::string& input = {}) {
    std::istringstream in(input);
    return RunFrom(args, in, out_);
  }
  int RunFrom(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::int64_t stdinLimit = std::numeric_limits<std::int64_t>::max()) {
    out_.str("");
    err_.str("");
    const ParseResult parsed = ParseRenderArguments(args);
    if (!parsed.options) {
      err_ << parsed.error;
      return kUsageError;
    }
    state_.live = settings::LiveSettings{};
    return RunRenderBatch(*parsed.options, state_.workspace, in, out, err_, stdinLimit);
  }

  QTemporaryDir dir_;
  testing_support::TestWorkspace state_;
  std::ostringstream out_, err_;
};

// The rows of a txt rendering, without the headings.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string line;
  bool inColumn = false;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0 || line == "--- footer ---") {
      inColumn = false;
    } else if (line.rfind("--- column", 0) == 0) {
      inColumn = true;
    } else if (inColumn) {
      rows.push_back(line);
    }
  }
  return rows;
}

TEST_F(RenderTest, AsciiTextReproducesAShiftJisFile) {
  // Long lines wrap, TABs expand to 8, double-byte characters never split at a row end.
  std::string text;
  std::mt19937 rng(7);
  const char* words[] = {"日本語", "応力", "abc", "\t", "Ｘ", "構造解析の結果", "12.5", " "};
  std::string expected;
  for (int line = 0; line < 400; ++line) {
    std::string l;
    const int n = static_cast<int>(rng() % 40);
    for (int w = 0; w < n; ++w) l += words[rng() % 8];
    text += platform::codepage::FromUtf8(l) + "\r\n";
    std::string expanded;
    int col = 0;
    for (char32_t c : QString::fromStdString(l).toStdU32String()) {
      if (c == U'\t') {
        do expanded += ' ';
        while (++col % 8 != 0);
        continue;
      }
      expanded += QString::fromStdU32String(std::u32string(1, c)).toStdString();
      col += c < 0x80 ? 1 : 2;
    }
    expected += expanded;
  }
  const std::string path = Write("jp.txt", text);
  ASSERT_EQ(Run({"--format", "txt", "--out", "-", path}), kDone) << err_.str();
  std::string joined;
  const int width = state_.live.ascii.AscCharsPerLine;
  for (const std::string& row : Rows(out_.str())) {
    const std::string sjis = platform::codepage::FromUtf8(row);
    EXPECT_LE(static_cast<int>(sjis.size()), width + 2) << row;
    EXPECT_EQ(platform::codepage::ToUtf8(sjis), row);  // whole characters only
    joined += row;
  }
  // Trailing blanks of a row are not drawn, so compare without spaces.
  auto squeeze = [](std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
  };
  EXPECT_EQ(squeeze(joined), squeeze(expected));
}

// The binary column follows the text's encoding only when asked: detected, or as given.
TEST_F(RenderTest, BinaryColumnFollowsTheEncodingWhenAsked) {
  const std::string path = Write("u8.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\n");
  const auto firstLine = [this](std::vector<std::string> args) {
    out_.str({});
    args.insert(args.end(), {"--screen", "binary", "--format", "txt", "--out", "-"});
    EXPECT_EQ(Run(args), kDone) << err_.str();
    const std::string text = out_.str();
    const std::size_t at = text.find("000000: ");
    return at == std::string::npos ? std::string() : text.substr(at + 58, text.find('\n', at) - at - 58);
  };
  EXPECT_EQ(firstLine({"--binary-encoding-follows", path}), "日 本 語 の テ キ");
  EXPECT_EQ(firstLine({"--binary-encoding-follows", "--encoding", "shift_jis", path}), firstLine({path}));
  EXPECT_NE(firstLine({path}), "日 本 語 の テ キ");
}

TEST_F(RenderTest, BinaryTextListsEveryByteAtItsAddress) {
  std::string data(300000, '\0');
  std::mt19937 rng(11);
  for (char& c : data) c = static_cast<char>(rng());
  data.back() = 'z';  // a final NUL would be shown as 0x1A
  const std::string path = Write("rand.bin", data);
  ASSERT_EQ(Run({"--screen", "binary", "--format", "txt", "--out", "-", path}), kDone) << err_.str();
  const std::regex dump("^([0-9A-F]{6}): ((?:[0-9A-F]{2} {1,2}){0,15}[0-9A-F]{2})");
  std::istringstream in(out_.str());
  std::string line;
  std::int64_t next = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, dump)) continue;
    ASSERT_EQ(std::stoll(m[1].str(), nullptr, 16), next) << line;
    std::istringstream bytes(m[2].str());
    std::string hex;
    while (bytes >> hex) {
      ASSERT_LT(next, static_cast<std::int64_t>(data.size()));
      ASSERT_EQ(std::stoi(hex, nullptr, 16), static_cast<unsigned char>(data[next])) << "at " << next;
      ++next;
    }
  }
  EXPECT_EQ(next, static_cast<std::int64_t>(data.size()));
}

TEST_F(RenderTest, BinaryRangeLinesAndPageCountFollowTheBlocksPerPage) {
  const std::string path = Write("d.bin", std::string(5000, 'A'));
  for (int columns : {1, 2, 4}) {
    // A settings file with tall top margins leaves room for one block per column.
    settings::SettingsRecord r{};
    settings::LiveSettings live;
    live.binary.BinColumns = columns;
    live.binary.BinMarginTop = 150;
    live.binaryFont.choice.pointSize = 40;
    settings::CollectRecord(live, r);
    std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
    const std::string settingsPath = Write("s" + std::to_string(columns) + ".bin", bytes);
    ASSERT_EQ(Run({"--screen", "binary", "--format", "txt", "--settings", settingsPath, "--out", "-", path}), kDone)
        << err_.str();
    const settings::BinaryPageFormat& fmt = state_.live.binary;
    ASSERT_EQ(fmt.BinBlocksPerColumn, 1) << columns;
    ASSERT_EQ(fmt.BinColumns, columns);
    const int perPage = 256 * columns;
    const int pages = (5000 + perPage - 1) / perPage;
    const std::string text = out_.str();
    int seen = 0;
    for (int n = 0; n < pages; ++n) {
      char range[64];
      std::snprintf(range, sizeof range, "[%06X-%06X/%06X]H", n * perPage, std::min((n + 1) * perPage, 5000) - 1, 5000);
      EXPECT_NE(text.find(range), std::string::npos) << range;
      ++seen;
    }
    EXPECT_EQ(text.find("=== page " + std::to_string(pages + 1) + " ==="), std::string::npos);
    EXPECT_NE(text.find("=== page " + std::to_string(pages) + " ==="), std::string::npos);
    EXPECT_EQ(seen, pages);
  }
}

// A page range of the binary screen reads only the bytes it shows; each page must come out
// as it does in a rendering of the whole file: pairs carried over a page start (and one
// that is not, its lead being a trail), a CR+LF across it, the final NUL shown as 0x1A.
TEST_F(RenderTest, BinaryPagesOfARangeEqualThoseOfTheWholeFile) {
  std::string data(20000, '\0');
  std::mt19937 rng(5);
  for (char& c : data) c = static_cast<char>(rng());
  const auto put = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
    for (const unsigned char b : bytes) data[at++] = static_cast<char>(b);
  };
  put(511, {0x88, 0x9F});        // carried into page 2 (512 bytes a page, see below)
  put(1024 * 10 - 2, {'a', 0x0D, 0x0A});
  put(512 * 20 - 2, {0x88, 0x88, 0x9F});  // the byte before the page start is a trail
  put(512 * 39 - 1, {0x88, 0x9F});        // into the last page
  data.back() = '\0';
  const std::string path = Write("big.bin", data);
  settings::SettingsRecord r{};
  settings::LiveSettings live;
  live.binary.BinColumns = 2;
  live.binary.BinMarginTop = 150;
  live.binaryFont.choice.pointSize = 40;
  settings::CollectRecord(live, r);
  const std::string settingsPath = Write("s.bin", std::string(reinterpret_cast<const char*>(&r), sizeof r));
  const std::vector<std::string> common = {"--screen", "binary", "--format", "txt", "--settings", settingsPath,
                                           "--out", "-"};

  std::vector<std::string> args = common;
  args.push_back(path);
  ASSERT_EQ(Run(args), kDone) << err_.str();
  const std::string whole = out_.str();
  const auto pageOf = [](const std::string& text, int n) {
    const std::size_t from = text.find("=== page " + std::to_string(n) + " ===\n");
    const std::size_t to = text.find("=== page " + std::to_string(n + 1) + " ===\n");
    return from == std::string::npos ? std::string() : text.substr(from, to == std::string::npos ? to : to - from);
  };
  ASSERT_NE(pageOf(whole, 40), "");
  ASSERT_EQ(pageOf(whole, 41), "");
  ASSERT_NE(pageOf(whole, 2).find("[000200-0003FF/004E20]H"), std::string::npos);
  for (const int page : {1, 2, 3, 20, 21, 39, 40}) {
    args = common;
    args.insert(args.end(), {"--pages", std::to_string(page) + "-" + std::to_string(page), path});
    ASSERT_EQ(Run(args), kDone) << err_.str();
    EXPECT_EQ(out_.str(), pageOf(whole, page)) << "page " << page;
  }
  args = common;
  args.insert(args.end(), {"--pages", "19-21", path});
  ASSERT_EQ(Run(args), kDone) << err_.str();
  EXPECT_EQ(out_.str(), pageOf(whole, 19) + pageOf(whole, 20) + pageOf(whole, 21));
}

TEST_F(RenderTest, ExitCodesNameTheProblem) {
  const std::string good = Write("a.txt", "hello\r\n");
  const std::string binary = Write("b.bin", std::string("ab\x01" "cd", 5));
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"--bogus", good}, kUsageError, "--bogus"},
      {{"-x", good}, kUsageError, "'-x'"},
      {{good, "--pages"}, kUsageError, "--pages needs FIRST-LAST"},
      {{}, kUsageError, "FILE is missing"},
      {{"-", "-"}, kUsageError, "only once"},
      {{"--out", "x.pdf", good, good}, kUsageError, "--out-dir"},
      {{"--out", "-", good, good}, kUsageError, "--out-dir"},
      {{"--out", "x", "--out-dir", "d", good}, kUsageError, "exclude"},
      {{"--pages", "x-2", good}, kUsageError, "--pages"},
      {{"--encoding", "latin1", good}, kUsageError, "--encoding: unknown encoding 'latin1'"},
      {{"--utf8", "--encoding", "euc-jp", good}, kUsageError, "disagree"},
      {{"--format", "txt", "--pages", "9-9", good}, kUsageError, "--pages"},
      {{"--format", "txt", dir_.filePath("missing.txt").toStdString()}, kNothingToPrint, "ファイルがないか空です"},
      {{"--format", "txt", binary}, kNothingToPrint, "2(0x0002) ﾊﾞｲﾄ目がアスキー状態ではなくアスキー表示できません。"},
      {{"--out", "/nonexistent-dir/x.pdf", good}, kNotWritable, "/nonexistent-dir/x.pdf"},
      {{"--find", "", good}, kUsageError, "--find needs a text"},
      {{"--find", "abcdefghijあいうえおか", good}, kUsageError, "22 bytes in Shift-JIS"},
      {{"--find", "😀", good}, kUsageError, "Shift-JIS cannot write"},
      {{"--find", "a", good, good}, kUsageError, "--find searches one FILE"},
      {{"--find", "a", "--screen", "binary", good}, kUsageError, "leave out --screen binary"},
      {{"--find", "a", binary}, kNothingToPrint, "アスキー表示できません"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
}

// --find lists the hits of the string search with the sheet and row the txt rendering
// shows each one's first byte on; a hit may run on into the next row.
TEST_F(RenderTest, FindListsEachHitsSheetAndRow) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + (i % 70 == 1 ? " needle\r\n" : "\r\n");
  text += std::string(200, 'x') + "needle needleneedle\r\n\x82\xa0needle\r\n";  // wrapped; touching hits make one
  const std::string file = Write("n.txt", text);
  ASSERT_EQ(Run({"--format", "txt", file}), kDone);
  // The rows of each sheet, its columns in turn.
  std::vector<std::vector<std::string>> sheets;
  {
    std::istringstream in(out_.str());
    std::string line;
    bool inColumn = false;
    while (std::getline(in, line)) {
      if (line.rfind("=== ", 0) == 0) sheets.emplace_back();
      if (line.rfind("=== ", 0) == 0 || line == "--- footer ---") inColumn = false;
      else if (line.rfind("--- column", 0) == 0) inColumn = true;
      else if (inColumn) sheets.back().push_back(line);
    }
  }
  ASSERT_GE(sheets.size(), 4u);

  ASSERT_EQ(Run({"--find", "needle", file}), kDone);
  std::istringstream hits(out_.str());
  std::int64_t count = 0;
  hits >> count;
  EXPECT_EQ(count, 8);
  std::int64_t listed = 0;
  for (std::size_t sheet = 0, row = 0; hits >> sheet >> row; ++listed) {
    ASSERT_TRUE(sheet >= 1 && sheet <= sheets.size() && row >= 1 && row <= sheets[sheet - 1].size()) << sheet << " " << row;
    const auto& rows = sheets[sheet - 1];
    const std::string here = rows[row - 1];
    const std::string next = row < rows.size() ? rows[row] : sheet < sheets.size() ? sheets[sheet].front() : "";
    const std::string joined = here + next;
    const std::size_t at = joined.find("needle");
    EXPECT_TRUE(at != std::string::npos && at < here.size()) << sheet << " " << row << ": " << here;
  }
  EXPECT_EQ(listed, count);

  ASSERT_EQ(Run({"--find", "\u3042n", file}), kDone);  // "あn", given as UTF-8
  EXPECT_EQ(out_.str().substr(0, 2), "1\n");
  ASSERT_EQ(Run({"--find", "absent", file}), kDone);
  EXPECT_EQ(out_.str(), "0\n");
}

// A text big enough for its rows to be cut by two threads, which read it for the string as
// they go: each hit is listed on the row of its line (a row each).
TEST_F(RenderTest, FindInABigTextListsEachHitOnItsLinesRow) {
  std::string text;
  std::vector<std::int64_t> hitLines;
  for (std::int64_t i = 0; text.size() < (std::size_t{9} << 20); ++i) {
    const bool hit = i % 10007 == 5000;
    if (hit) hitLines.push_back(i);
    text += "line " + std::to_string(i) + (hit ? " needle\r\n" : "\r\n");
  }
  const std::string file = Write("big.txt", text);
  ASSERT_EQ(Run({"--format", "txt", "--pages", "1-1", file}), kDone);
  std::int64_t rowsPerSheet = 0;
  {
    std::istringstream in(out_.str());
    bool inColumn = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("=== ", 0) == 0 || line == "--- footer ---") inColumn = false;
      else if (line.rfind("--- column", 0) == 0) inColumn = true;
      else if (inColumn) ++rowsPerSheet;
    }
  }
  ASSERT_GT(rowsPerSheet, 0);
  ASSERT_EQ(Run({"--find", "needle", file}), kDone);
  std::istringstream hits(out_.str());
  std::size_t count = 0;
  hits >> count;
  EXPECT_EQ(count, hitLines.size());
  std::size_t listed = 0;
  for (std::int64_t sheet = 0, row = 0; hits >> sheet >> row && listed < hitLines.size(); ++listed)
    EXPECT_EQ((sheet - 1) * rowsPerSheet + row - 1, hitLines[listed]) << sheet << " " << row;
  EXPECT_EQ(listed, count);
  // A string in none of its lines: the count alone. With a byte that refuses the text, the
  // refusal instead.
  ASSERT_EQ(Run({"--find", "needles", file}), kDone);
  EXPECT_EQ(out_.str(), "0\n");
  text[text.size() - 100] = '\x01';
  ASSERT_EQ(Run({"--find", "needles", Write("refused.txt", text)}), kNothingToPrint);
  EXPECT_NE(err_.str().find("アスキー表示できません"), std::string::npos) << err_.str();
}

// Page numbers follow --page-number from the first page of the range: past 32 bits as any
// other number, and near the 64-bit limit they stay there instead of wrapping round.
TEST_F(RenderTest, PageNumbersCountFromTheGivenNumber) {
  std::string text;
  for (int line = 0; line < 300; ++line) text += "line " + std::to_string(line) + "\r\n";
  const std::string path = Write("long.txt", text);
  const struct {
    const char* number;
    const char* firstShown;
    const char* secondShown;
  } cases[] = {
      {"-1", "- 2 -", "- 3 -"},
      {"7", "- 7 -", "- 8 -"},
      {"2147483647", "- 2147483647 -", "- 2147483648 -"},
      {"9223372036854775807", "- 9223372036854775807 -", "- 9223372036854775807 -"},
  };
  for (const char* screen : {"ascii", "binary"}) {
    for (const auto& c : cases) {
      ASSERT_EQ(Run({"--screen", screen, "--format", "txt", "--pages", "2-3", "--page-number", c.number, "--out", "-",
                     path}),
                kDone)
          << err_.str();
      const std::string out = out_.str();
      const std::size_t first = out.find(c.firstShown);
      ASSERT_NE(first, std::string::npos) << screen << " " << c.number;
      EXPECT_NE(out.find(c.secondShown, first + 1), std::string::npos) << screen << " " << c.number;
      EXPECT_EQ(out.find("- -"), std::string::npos) << c.number;  // no negative number
    }
  }
  ASSERT_EQ(Run({"--format", "txt", "--page-number", "0", "--out", "-", path}), kDone);
  EXPECT_EQ(out_.str().find("- 1 -"), std::string::npos);
}

// A settings file is judged by its size before it is read: a device or a directory is
// refused at once, never read whole or waited on.
TEST_F(RenderTest, OnlyARegularFileOfTheRecordSizeServesAsSettings) {
  const std::string good = Write("a.txt", "hello\r\n");
  settings::SettingsRecord r{};
  settings::CollectRecord(settings::LiveSettings{}, r);
  std::string record(reinterpret_cast<const char*>(&r), sizeof r);
  const struct {
    std::string settings;
    int code;
    const char* says;
  } cases[] = {
#ifdef _WIN32
      {"NUL", kUsageError, "cannot read"},
#else
      {"/dev/zero", kUsageError, "cannot read"},
#endif
      {dir_.path().toStdString(), kUsageError, "cannot read"},
      {Write("short.bin", record.substr(0, 1510)), kUsageError, "size 1510"},
      {Write("long.bin", record + "xy"), kUsageError, "size 1514"},
      {Write("one-less.bin", record.substr(0, 1511)), kDone, ""},
      {Write("one-more.bin", record + "x"), kDone, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({"--format", "txt", "--out", "-", "--settings", c.settings, good}), c.code) << c.settings;
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
}

// The line-breaking rules come from tyld.ini beside the settings file, or from the option.
TEST_F(RenderTest, LineBreakRulesFollowTheIniBesideTheSettingsOrTheOption) {
  settings::SettingsRecord r{};
  settings::CollectRecord(settings::LiveSettings{}, r);
  const std::string settingsPath = Write("YDsettei.bin", std::string(reinterpret_cast<const char*>(&r), sizeof r));
  const std::string maru = "\x81\x42";
  // Lines of 1 to 100 characters and a full stop: one of them fills a row exactly.
  std::string text;
  for (int n = 1; n <= 100; ++n) {
    for (int i = 0; i < n; ++i) text += "\x82\xa0";
    text += maru + "\r\n";
  }
  const std::string path = Write("maru.txt", text);
  const auto rowsWith = [&](std::vector<std::string> extra) {
    std::vector<std::string> args{"--format", "txt", "--out", "-", "--settings", settingsPath};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    EXPECT_EQ(Run(args), kDone) << err_.str();
    return Rows(out_.str());
  };
  const auto startsWithMaru = [](const std::vector<std::string>& rows) {
    return std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return row.rfind("。", 0) == 0; });
  };
  const std::vector<std::string> off = rowsWith({});
  ASSERT_GT(startsWithMaru(off), 0) << "the fixture must put a full stop at a row start";
  Write("tyld.ini", "[ascii]\nlineBreakRules=true\n");
  const std::vector<std::string> on = rowsWith({});
  EXPECT_EQ(startsWithMaru(on), 0);
  EXPECT_EQ(rowsWith({"--line-break-rules", "off"}), off);
  Write("tyld.ini", "[ascii]\nlineBreakRules=false\n");
  EXPECT_EQ(rowsWith({"--line-break-rules", "on"}), on);
  EXPECT_EQ(Run({"--line-break-rules", "maybe", path}), kUsageError);
}

TEST_F(RenderTest, MailsAreRenderedDecoded) {
  QFile mail(QStringLiteral(TYLD_SOURCE_DIR "/tests/mail/fixtures/compat32_iso2022jp_7bit.eml"));
  ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
  const std::string path = Write("m.eml", mail.readAll().toStdString());
  for (const char* format : {"decoded", "txt"}) {
    ASSERT_EQ(Run({"--format", format, "--out", "-", path}), kDone) << err_.str();
    EXPECT_NE(out_.str().find("Subject: JISの件名"), std::string::npos) << format << "\n" << out_.str();
    EXPECT_EQ(out_.str().find("=?iso-2022-jp?"), std::string::npos) << format;
  }
}

// --encoding reads the file as asked, auto detects; --utf8 is utf-8.
TEST_F(RenderTest, TheEncodingIsDetectedOrAsked) {
  const std::string euc = Write("euc.txt", "\xC6\xFC\xCB\xDC\xB8\xEC\n");           // 日本語
  const std::string utf16 = Write("u16.txt", std::string("\xFF\xFE\x42\x30\x44\x30", 6));  // あい
  const std::string utf8 = Write("u8.txt", "\xE6\x97\xA5\n");                           // 日
  const struct {
    std::vector<std::string> options;
    std::string file;
    std::string row;
  } cases[] = {
      {{}, euc, "日本語"},
      {{"--encoding", "auto"}, euc, "日本語"},
      {{"--encoding", "EUC-JP"}, euc, "日本語"},
      {{"--encoding", "shift_jis"}, euc, platform::codepage::ToUtf8("\xC6\xFC\xCB\xDC\xB8\xEC")},
      {{}, utf16, "あい"},
      {{"--encoding", "utf-16be"}, utf16, "・・・"},  // the mark and both units, read the wrong way round
      {{"--encoding", "shift_jis"}, utf8, platform::codepage::ToUtf8("\xE6\x97\xA5")},
      {{"--utf8", "--encoding", "shift_jis"}, utf8, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--format", "txt", "--out", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.file);
    if (c.row.empty()) {
      EXPECT_EQ(Run(args), kUsageError);
      continue;
    }
    ASSERT_EQ(Run(args), kDone) << err_.str();
    EXPECT_EQ(Rows(out_.str()), std::vector<std::string>{c.row}) << c.file << " " << (c.options.empty() ? "" : c.options.back());
  }
  EXPECT_EQ(Run({"--format", "txt", "--out", "-", "--utf8", utf8}), kDone);
  EXPECT_EQ(Rows(out_.str()), std::vector<std::string>{"日"});
  // The search finds the characters typed, whatever the file's encoding.
  EXPECT_EQ(Run({"--find", "語", euc}), kDone) << err_.str();
  EXPECT_EQ(out_.str(), "1\n1 1\n");
  EXPECT_EQ(Run({"--find", "い", utf16}), kDone) << err_.str();
  EXPECT_EQ(out_.str(), "1\n1 1\n");
  // The decoded text of UTF-16LE ending in LF: its last unit's 0x00 is no end-of-file mark.
  const std::string lines = Write("u16lf.txt", std::string("\x42\x30\x0A\x00\x44\x30\x0A\x00", 8));  // あ, い
  EXPECT_EQ(Run({"--format", "decoded", "--out", "-", lines}), kDone);
  EXPECT_EQ(out_.str(), "あ\nい\n");
}

TEST_F(RenderTest, PdfTextComesBack) {
#ifdef _WIN32
  GTEST_SKIP() << "pdftotext is the host's; CI compares the text of tyld-render.exe's PDFs there";
#else
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext missing";
  const std::string path = Write("jp.txt", platform::codepage::FromUtf8("構造解析の結果\r\n応力 σ=12.5 N/mm2\r\n"));
  const std::string pdf = dir_.filePath("jp.pdf").toStdString();
  ASSERT_EQ(Run({"--out", pdf, path}), kDone) << err_.str();
  const std::string cmd = "pdftotext -enc UTF-8 '" + pdf + "' -";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[4096];
  while (const std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  pclose(p);
  EXPECT_NE(text.find("構造解析の結果"), std::string::npos) << text;
  EXPECT_NE(text.find("σ=12.5 N/mm2"), std::string::npos) << text;
  EXPECT_NE(text.find("[jp.txt]"), std::string::npos) << text;
#endif
}

TEST_F(RenderTest, HelpAndVersionNeedNoFile) {
  const ParseResult help = ParseRenderArguments({"-h"});
  EXPECT_TRUE(help.help);
  EXPECT_TRUE(ParseRenderArguments({"--version"}).version);
  EXPECT_EQ(VersionText(), std::string("tyld-render ") + platform::kVersionText + "\n");
  // One language each: Qt's translated headings must not slip in.
  for (const bool japanese : {false, true}) {
    const std::string usage = UsageText(japanese);
    for (const char* option : {"--screen", "--format", "--out-dir", "--pages", "--page-number", "--printer", "--dpi",
                               "--version", "FILE..."})
      EXPECT_NE(usage.find(option), std::string::npos) << option;
    for (const char* english : {"Usage", "Options", "Arguments", "Exit status", "Show the version", "default"})
      EXPECT_EQ(usage.find(english) != std::string::npos, !japanese) << english << "\n" << usage;
    const bool anyNonAscii = std::any_of(usage.begin(), usage.end(), [](char c) { return (c & 0x80) != 0; });
    EXPECT_EQ(anyNonAscii, japanese) << usage;
  }
}

// Values are taken as given even when they start with a dash, and after "--" every
// argument is a file.
TEST_F(RenderTest, ValuesMayStartWithADashAndFilesFollowADoubleDash) {
  const ParseResult r = ParseRenderArguments({"--page-number", "-1", "--out", "-", "--format=txt", "--", "--mono", "-"});
  ASSERT_TRUE(r.options) << r.error;
  EXPECT_EQ(r.options->pageNumber, -1);
  EXPECT_EQ(r.options->out, "-");
  EXPECT_EQ(r.options->format, Format::Txt);
  EXPECT_FALSE(r.options->mono);
  EXPECT_EQ(r.options->files, (std::vector<std::string>{"--mono", "-"}));
}

TEST_F(RenderTest, OutDirWritesOneOutputPerInputAndEndsWithTheWorstStatus) {
  const std::string a = Write("a.txt", "alpha\r\n");
  const std::string b = Write("b.bin", std::string("\x01\x02zz", 4));
  const std::string missing = dir_.filePath("missing.txt").toStdString();
  const QString out = dir_.filePath("out/sub");
  ASSERT_EQ(Run({"--format", "txt", "--screen", "binary", "--out-dir", out.toStdString(), a, b}), kDone) << err_.str();
  for (const char* name : {"a.txt.txt", "b.bin.txt"}) {
    QFile f(QDir(out).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(f.readAll().contains("=== page 1 ===")) << name;
  }
  EXPECT_TRUE(out_.str().empty());

  // A missing input does not stop the others; the binary file the ASCII screen refuses
  // (3) and an unwritable output (4) leave the worst status.
  ASSERT_EQ(Run({"--out-dir", out.toStdString(), missing, a}), kNothingToPrint) << err_.str();
  EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("a.txt.pdf"))));
  EXPECT_NE(err_.str().find("'" + missing + "' ended with status 3"), std::string::npos) << err_.str();
  ASSERT_TRUE(QFile::remove(QDir(out).filePath(QStringLiteral("a.txt.pdf"))));
  ASSERT_TRUE(QDir(out).mkdir(QStringLiteral("a.txt.pdf")));  // a directory where the PDF goes
  EXPECT_EQ(Run({"--out-dir", out.toStdString(), b, a, missing}), kNotWritable) << err_.str();
  EXPECT_EQ(Run({"--out-dir", dir_.filePath("a.txt").toStdString(), a}), kNotWritable) << err_.str();
}

TEST_F(RenderTest, InputsOfTheSameNameAreRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("x")));
  const std::string first = Write("same.txt", "one\r\n");
  const std::string second = Write("x/same.txt", "two\r\n");
  const QString out = dir_.filePath(QStringLiteral("o"));
  EXPECT_EQ(Run({"--out-dir", out.toStdString(), first, second}), kUsageError);
  EXPECT_NE(err_.str().find("would both write"), std::string::npos) << err_.str();
  EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("same.txt.pdf"))));
  // Text to standard output may follow text.
  ASSERT_EQ(Run({"--format", "decoded", first, second}), kDone) << err_.str();
  EXPECT_EQ(out_.str(), "one\r\ntwo\r\n");
}

TEST_F(RenderTest, StandardInputIsRenderedAsAFileNamedStdin) {
  const std::string a = Write("a.txt", "from a file\r\n");
  ASSERT_EQ(Run({"--format", "txt", "-", a}, platform::codepage::FromUtf8("標準入力の行\r\n")), kDone) << err_.str();
  const std::string text = out_.str();
  const std::size_t piped = text.find("標準入力の行");
  ASSERT_NE(piped, std::string::npos) << text;
  EXPECT_NE(text.find("[stdin]"), std::string::npos) << text;
  EXPECT_GT(text.find("from a file"), piped);
  // Empty standard input is an empty file.
  EXPECT_EQ(Run({"--format", "txt", "-"}, ""), kNothingToPrint);
  // With --out-dir the output is named after it too.
  const QString out = dir_.filePath(QStringLiteral("o"));
  ASSERT_EQ(Run({"--out-dir", out.toStdString(), "-"}, "piped\r\n"), kDone) << err_.str();
  EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("stdin.pdf"))));
}

// Settings files give the pages they gave before the footer reserved lines for every item:
// the expected counts were rendered by that earlier tyld-render from the same settings.
// Only where the footer stood off the paper (a bottom margin of less than two lines) does
// the count differ: those rows say so and expect the pages of a footer that fits.
TEST_F(RenderTest, FooterItemsKeepThePageCountsSettingsFilesGaveBefore) {
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "line " + std::to_string(i) + " of the footer table\r\n";
  const std::string textPath = Write("t.txt", text);
  std::string data(65536, '\0');
  for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<char>(k * 7);
  const std::string dataPath = Write("b.bin", data);
  const struct Case {
    bool binary;
    int date, page, lineNo, name;  // lineNo: ASCII only
    int bottom, top;               // mm; top -1: the default
    settings::Orientation orientation;
    int columns;                   // ASCII only
    int pages;
    bool offPaperBefore = false;   // the earlier count was that of a footer off the paper
  } cases[] = {
      {false, 0, 0, 1, 0, 5, -1, settings::Orientation::Portrait, 1, 90},
      {false, 0, 0, 2, 0, 20, -1, settings::Orientation::Landscape, 2, 73},
      {false, 0, 0, 1, 0, 5, -1, settings::Orientation::Landscape, 1, 134},
      {false, 0, 0, 0, 0, 5, -1, settings::Orientation::Portrait, 1, 90},
      {false, 0, 0, 0, 1, 5, -1, settings::Orientation::Portrait, 1, 92},
      {false, 1, 2, 1, 1, 0, -1, settings::Orientation::Portrait, 1, 90},
      {false, 0, 0, 2, 1, 20, -1, settings::Orientation::Landscape, 1, 151},
      {false, 0, 0, 2, 0, 0, -1, settings::Orientation::Portrait, 1, 90, true},    // 88 before
      {false, 0, 0, 1, 0, 2, -1, settings::Orientation::Landscape, 1, 134, true},  // 132 before
      {true, 0, 0, 0, 1, 10, 0, settings::Orientation::Portrait, 1, 52},
      {true, 0, 0, 0, 1, 5, 0, settings::Orientation::Portrait, 1, 52},
      {true, 0, 0, 0, 1, 20, 10, settings::Orientation::Landscape, 1, 86},
      {true, 0, 2, 0, 0, 5, 10, settings::Orientation::Landscape, 1, 86},
      {true, 1, 0, 0, 1, 0, 0, settings::Orientation::Portrait, 1, 52},
      {true, 0, 0, 0, 0, 5, 0, settings::Orientation::Portrait, 1, 52},
      {true, 1, 2, 0, 1, 10, 10, settings::Orientation::Portrait, 1, 64},
      {true, 0, 0, 0, 1, 0, 10, settings::Orientation::Portrait, 1, 64, true},  // 52 before
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index << (c.offPaperBefore ? " (footer off the paper before)" : ""));
    settings::LiveSettings live;
    if (c.binary) {
      live.binary.BinDateMode = settings::FooterDate{c.date};
      live.binary.BinPageNoMode = settings::PageNumberPlace{c.page};
      live.binary.BinFileNameMode = settings::FooterFileName{c.name};
      live.binary.BinMarginBottom = c.bottom;
      if (c.top >= 0) live.binary.BinMarginTop = c.top;
      live.BinOrientation = c.orientation;
    } else {
      live.ascii.AscDateMode = settings::FooterDate{c.date};
      live.ascii.AscPageNoMode = settings::PageNumberPlace{c.page};
      live.ascii.AscLineNoMode = settings::LineNumbers{c.lineNo};
      live.ascii.AscFileNameMode = settings::FooterFileName{c.name};
      live.ascii.AscMarginBottom = c.bottom;
      if (c.top >= 0) live.ascii.AscMarginTop = c.top;
      live.ascii.AscColumns = c.columns;
      live.AscOrientation = c.orientation;
    }
    settings::SettingsRecord r{};
    settings::CollectRecord(live, r);
    const std::string settingsPath =
        Write("s" + std::to_string(index++) + ".bin", std::string(reinterpret_cast<const char*>(&r), sizeof r));
    ASSERT_EQ(Run({"--screen", c.binary ? "binary" : "ascii", "--format", "txt", "--settings", settingsPath, "--out",
                   "-", c.binary ? dataPath : textPath}),
              kDone)
        << err_.str();
    const std::string out = out_.str();
    int pages = 0;
    for (std::size_t p = out.find("=== "); p != std::string::npos; p = out.find("\n=== ", p + 1)) ++pages;
    EXPECT_EQ(pages, c.pages);
  }
}

// A stream whose every write fails, as a full standard output does.
struct FullStreamBuf : std::streambuf {
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

#ifndef _WIN32
// A folder on a small file system of its own, filled up; skipped where mounting is not
// allowed (not root, or no mount rights in the container).
class FullFolder {
 public:
  explicit FullFolder(const QString& path) : path_(path.toStdString()) {
    QDir().mkpath(path);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    std::ofstream(path_ + "/old.txt") << "an earlier output";
    std::ofstream filler(path_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  ~FullFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  [[nodiscard]] bool Mounted() const { return mounted_; }
  [[nodiscard]] const std::string& Why() const { return why_; }
  [[nodiscard]] const std::string& Path() const { return path_; }
  // Everything but the filler and the earlier output: what a failed rendering left.
  [[nodiscard]] std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      const std::string n = e.path().filename().string();
      if (n != "filler" && n != "old.txt") names.push_back(n);
    }
    return names;
  }

 private:
  std::string path_, why_;
  bool mounted_ = false;
};
#endif

// Every failed write, whatever the format and wherever the output goes, ends with status 4
// and a message, and leaves no output behind: an earlier output of the same name stays.
TEST_F(RenderTest, FailedWritesExitFourAndLeaveNoPartialOutput) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of a document that fills pages\r\n";
  const std::string input = Write("doc.txt", text);
  FullStreamBuf fullBuf;
  std::ostream fullOut(&fullBuf);
  for (const char* format : {"txt", "decoded", "pdf"}) {
    SCOPED_TRACE(format);
    std::istringstream none;
#ifndef _WIN32
    EXPECT_EQ(RunFrom({"--format", format, "--out", "/dev/full", input}, none, out_), kNotWritable);
    EXPECT_NE(err_.str().find("No space left on device"), std::string::npos) << err_.str();
#endif
    EXPECT_EQ(RunFrom({"--format", format, "--out", "-", input}, none, fullOut), kNotWritable);
    EXPECT_NE(err_.str().find("cannot write the standard output"), std::string::npos) << err_.str();
    fullOut.clear();
  }

#ifdef _WIN32
  GTEST_SKIP() << "a full disk is a small tmpfs mounted for the test; Windows has no device like /dev/full";
#else
  FullFolder full(dir_.filePath(QStringLiteral("full")));
  if (!full.Mounted()) GTEST_SKIP() << full.Why();
  for (const char* format : {"txt", "decoded", "pdf", "png"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Run({"--format", format, "--out", full.Path() + "/old.txt", input}), kNotWritable);
    EXPECT_NE(err_.str().find("No space left on device"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({"--format", format, "--out-dir", full.Path(), input}), kNotWritable);
    EXPECT_EQ(full.Left(), std::vector<std::string>{});
    std::ifstream old(full.Path() + "/old.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an earlier output");
  }
  // The PDF is made in the temporary folder first: a full one is found out there too.
  const QByteArray tmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(full.Path()));
  const std::string pdf = dir_.filePath(QStringLiteral("doc.pdf")).toStdString();
  EXPECT_EQ(Run({"--out", pdf, input}), kNotWritable);
  EXPECT_NE(err_.str().find("could not be written whole"), std::string::npos) << err_.str();
  if (tmp.isNull()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", tmp);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(full.Left(), std::vector<std::string>{});
#endif
}

// Standard input is kept no further than the size a rendering takes: an endless input is
// refused once it reaches it, and its copy is gone.
TEST_F(RenderTest, StandardInputStopsAtTheSizeLimit) {
  struct Endless : std::streambuf {
    std::int64_t given = 0;
    char block[4096] = {};
    int_type underflow() override {
      std::fill(std::begin(block), std::end(block), 'a');
      setg(block, block, block + sizeof block);
      given += static_cast<std::int64_t>(sizeof block);
      return 'a';
    }
  };
  const QByteArray tmp = qgetenv("TMPDIR");
  const QString spool = dir_.filePath(QStringLiteral("spool"));
  ASSERT_TRUE(QDir().mkpath(spool));
  qputenv("TMPDIR", spool.toUtf8());
  constexpr std::int64_t kLimit = 1 << 20;
  Endless endless;
  std::istream in(&endless);
  EXPECT_EQ(RunFrom({"--format", "txt", "-"}, in, out_, kLimit), kNothingToPrint);
  EXPECT_NE(err_.str().find("標準入力が大きすぎます"), std::string::npos) << err_.str();
  EXPECT_LE(endless.given, kLimit + 4096);
  // Just below the limit it is rendered.
  std::istringstream small(std::string(kLimit - 1, 'b'));
  EXPECT_EQ(RunFrom({"--format", "txt", "-"}, small, out_, kLimit), kDone) << err_.str();
  if (tmp.isNull()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", tmp);
  EXPECT_TRUE(QDir(spool).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A rendering ended by a signal while it reads standard input leaves no copy of it.
TEST_F(RenderTest, StandardInputCopyIsRemovedWhenASignalEndsTheRendering) {
#ifdef _WIN32
  GTEST_SKIP() << "SIGINT and SIGTERM from another process are POSIX's";
#else
  const QString spool = dir_.filePath(QStringLiteral("spool"));
  ASSERT_TRUE(QDir().mkpath(spool));
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    QProcess render;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), spool);
    render.setProcessEnvironment(env);
    render.start(QStringLiteral(TYLD_BINARY_DIR "/src/render/tyld-render"), {QStringLiteral("-")});
    ASSERT_TRUE(render.waitForStarted());
    const QByteArray chunk(1 << 16, 'x');
    // Fed until the copy is there and growing, then stopped in the middle.
    QElapsedTimer waited;
    waited.start();
    bool copying = false;
    while (!copying && waited.elapsed() < 20000) {
      render.write(chunk);
      render.waitForBytesWritten(1000);
      for (const QFileInfo& d : QDir(spool).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        copying = copying || QFileInfo(d.filePath() + QStringLiteral("/stdin")).size() > 0;
    }
    ASSERT_TRUE(copying);
    ASSERT_EQ(::kill(static_cast<pid_t>(render.processId()), signal), 0);
    ASSERT_TRUE(render.waitForFinished(10000));
    EXPECT_EQ(render.exitStatus(), QProcess::CrashExit) << "ended by the signal, as before";
    EXPECT_TRUE(QDir(spool).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString();
  }
#endif
}

// Names in any language, also outside code page 932, are read and written under their own
// names (Windows paths are UTF-16; a call through the code page would lose them).
TEST_F(RenderTest, FileNamesInAnyLanguageAreRendered) {
  for (const std::string name : {"データ 日本語.txt", "Ελληνικά ёж ü.txt"}) {
    SCOPED_TRACE(name);
    const std::string input = Write(name, "hello\r\n");
    ASSERT_EQ(Run({"--format", "txt", input}), kDone) << err_.str();
    EXPECT_NE(out_.str().find("hello"), std::string::npos);
    const std::string output = dir_.filePath(QStringLiteral("出力 Ω.txt")).toStdString();
    ASSERT_EQ(Run({"--format", "txt", "--out", output, input}), kDone) << err_.str();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(output)));
    QFile::remove(QString::fromStdString(output));
  }
}

// File names need not be valid UTF-8: they are read, named in the footer's bytes, and
// outputs named after them are written.
TEST_F(RenderTest, FileNamesThatAreNotUtf8AreRendered) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are UTF-16: every name has a UTF-8 form";
#else
  const std::string folder = dir_.path().toStdString() + "/";
  const std::string name = "caf\xE9 \x82\xA0.txt";
  std::ofstream(folder + name, std::ios::binary) << "hello\r\n";
  ASSERT_EQ(Run({"--format", "txt", folder + name}), kDone) << err_.str();
  EXPECT_NE(out_.str().find("hello"), std::string::npos);
  const std::string outDir = folder + "out \xFF";
  ASSERT_EQ(Run({"--out-dir", outDir, folder + name}), kDone) << err_.str();
  EXPECT_TRUE(std::filesystem::exists(outDir + "/" + name + ".pdf"));
  ASSERT_EQ(Run({"--format", "txt", "--out", folder + "t\xE9xt", folder + name}), kDone) << err_.str();
  EXPECT_TRUE(std::filesystem::exists(folder + "t\xE9xt"));
#endif
}

// Every stored field at its extremes, alone and all at once, is laid out and drawn by both
// screens (page text, and PNG through the Qt canvas): values are taken into the dialogs'
// ranges on reading, so nothing overflows (the sanitizer build checks) and a TAB never
// costs more than a row of spaces. Non-finite and absurd font scales likewise.
TEST_F(RenderTest, EverySettingsFieldAtItsExtremesRendersBothScreens) {
  using R = settings::SettingsRecord;
  std::string text = "\t\x93\xfa\x96\x7b\tTAB\r\n";
  for (int i = 0; i < 40; ++i) text += "row " + std::to_string(i) + "\t" + std::string(i * 3, 'x') + "\r\n";
  const std::string input = Write("doc.txt", text);
  const std::size_t ints[] = {
      offsetof(R, UnprintTop), offsetof(R, UnprintBottom), offsetof(R, UnprintLeft), offsetof(R, UnprintRight),
      offsetof(R, AscMarginTop), offsetof(R, AscMarginBottom), offsetof(R, AscMarginLeft), offsetof(R, AscColumnGap),
      offsetof(R, AscLineSpacing), offsetof(R, AscDateMode), offsetof(R, AscPageNoMode), offsetof(R, AscLineNoMode),
      offsetof(R, AscFileNameMode), offsetof(R, AscColumns), offsetof(R, AscCharsPerLine),
      offsetof(R, AscLinesPerPage), offsetof(R, AscTabWidth), offsetof(R, AscOrientation),
      offsetof(R, AscFontChoice) + 16, offsetof(R, AscLogFont), offsetof(R, AscLogFont) + 4,
      offsetof(R, AscLogFont) + 16, offsetof(R, BinMarginTop), offsetof(R, BinMarginBottom),
      offsetof(R, BinMarginLeft), offsetof(R, BinColumnGap), offsetof(R, BinLineSpacing), offsetof(R, BinDateMode),
      offsetof(R, BinPageNoMode), offsetof(R, BinFileNameMode), offsetof(R, BinColumns),
      offsetof(R, BinBlocksPerColumn), offsetof(R, BinCrLfMark), offsetof(R, BinHexCase),
      offsetof(R, BinFontChoice) + 16, offsetof(R, BinLogFont), offsetof(R, BinLogFont) + 4,
      offsetof(R, BinLogFont) + 16, offsetof(R, BinOrientation),
  };
  const std::int32_t extremes[] = {std::numeric_limits<std::int32_t>::min(), -1, 0,
                                   std::numeric_limits<std::int32_t>::max()};
  const double scales[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 0.0, -1.0, 1e308, 1e-308};

  settings::SettingsRecord defaults;
  settings::LiveSettings live;
  settings::ResetToDefaults(defaults, live);
  const std::string settingsPath = dir_.filePath(QStringLiteral("YDsettei.bin")).toStdString();
  std::vector<std::pair<std::string, std::string>> records;  // what, the 1512 bytes
  const auto add = [&](const std::string& what, auto change) {
    std::string bytes(reinterpret_cast<const char*>(&defaults), sizeof defaults);
    change(bytes.data());
    records.emplace_back(what, bytes);
  };
  for (const std::int32_t v : extremes) {
    for (const std::size_t at : ints)
      add("field 0x" + QString::number(at, 16).toStdString() + " = " + std::to_string(v),
          [&](char* b) { std::memcpy(b + at, &v, sizeof v); });
    add("every field = " + std::to_string(v), [&](char* b) {
      for (const std::size_t at : ints) std::memcpy(b + at, &v, sizeof v);
    });
  }
  for (const double d : scales)
    add("scales = " + std::to_string(d), [&](char* b) {
      std::memcpy(b + offsetof(R, AscFontScale), &d, sizeof d);
      std::memcpy(b + offsetof(R, BinFontScale), &d, sizeof d);
    });

  const std::string png = dir_.filePath(QStringLiteral("sheet")).toStdString();
  for (const auto& [what, bytes] : records) {
    SCOPED_TRACE(what);
    std::ofstream(settingsPath, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (const char* screen : {"ascii", "binary"}) {
      for (const char* format : {"txt", "png"}) {
        const int code = Run({"--settings", settingsPath, "--screen", screen, "--format", format, "--pages", "1-1",
                              "--dpi", "10", "--out", std::string(format) == "png" ? png : "-", input});
        // A layout with no room for a single character has nothing to print (3).
        EXPECT_TRUE(code == kDone || code == kNothingToPrint) << screen << " " << format << ": " << err_.str();
      }
    }
  }
}

// The last page of a 5 GiB sparse file costs that page: its text names addresses past 32
// bits and shows the file's last bytes; a range past the end is cut to it.
TEST_F(RenderTest, LastPageOfAFiveGibibyteSparseFile) {
  const std::string path = Write("sparse.bin", "");
  const std::int64_t size = std::int64_t{5} << 30;
  {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(size - 16));
    f.write("the final bytes!", 16);
  }
  // Three blocks of 256 bytes a page by default: 6990507 pages, the last one half full.
  ASSERT_EQ(Run({"--screen", "binary", "--format", "txt", "--pages", "6990507-99999999", "--out", "-", path}), kDone)
      << err_.str();
  const std::string out = out_.str();
  EXPECT_NE(out.find("13FFFFFF0: 74 68 65 20 66 69 6E 61  6C 20 62 79 74 65 73 21"), std::string::npos) << out;
  EXPECT_NE(out.find("- 6990507 -"), std::string::npos);
  EXPECT_NE(out.find("13FFFFE00:"), std::string::npos);
  EXPECT_EQ(out.find("13FFFFDF0:"), std::string::npos);  // the page before is not written
}

}  // namespace
}  // namespace tyld::render
