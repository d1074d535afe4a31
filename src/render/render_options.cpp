/*
 * Turns tyld-render's arguments into RenderOptions, or into a help, version or error result, using
 * QCommandLineParser. The kOptions table drives all three uses of the option list: AddOptions
 * registers it with the parser, ParseError takes its missing-value messages, and UsageText prints
 * its help in English or Japanese. ParseRenderArguments first swaps each argument that is not
 * valid UTF-8 for a generated name and keeps its bytes. It then checks options one by one,
 * stopping at the first failure with only result.error set. Rules that join several options, or
 * several files, are checked last.
 */
#include "render/render_options.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <map>

#include "platform/codepage.h"
#include "platform/version.h"
#include "search/string_search.h"

namespace tyld::render {

namespace {

// Succeeds only when the whole string is one number that fits in Int. "12x" fails because
// from_chars stops at 'x', a leading '+' or space fails, and a value too large gives
// result_out_of_range.
template <typename Int>
bool ToInt(const std::string& s, Int& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// One row per option. AddOptions, ParseError and UsageText all read the same row, so a name change
// reaches the parser, the messages and the help at once.
struct OptionInfo {
  const char* name;
  const char* valueName;  // nullptr = a switch
  const char* help;
  const char* helpJa;     // the same in Japanese (UTF-8)
  // Left null for switches, so ParseError never matches a switch as a missing value.
  const char* missing;    // the message when the value is missing
};

// Rows appear in the help in this order, after -h/--help and --version, which are added
// separately.
constexpr OptionInfo kOptions[] = {
    {"screen", "ascii|binary", "The screen to render (default ascii).",
     "出力する画面（省略時 ascii）。", "--screen needs ascii or binary"},
    {"format", "pdf|png|txt|decoded", "Output format (default pdf).", "出力形式（省略時 pdf）。",
     "--format needs pdf, png, txt or decoded"},
    {"out", "PATH|-", "Output file (PNG: file prefix); - is standard output.",
     "出力ファイル（PNG はファイル名の前半）。- は標準出力。", "--out needs a path or -"},
    {"out-dir", "DIR", "One output per input in DIR, named after the input.",
     "入力ごとに DIR へ入力の名前で出力。", "--out-dir needs a directory"},
    {"pages", "FIRST-LAST", "Range of pages, from 1; LAST may be left out.",
     "頁の範囲（1 から）。LAST は省略可。", "--pages needs FIRST-LAST"},
    {"page-number", "N", "Number printed on the first page: 0 none, -1 equal to the page.",
     "最初の頁に印刷する頁番号。0 なし、-1 頁と同じ。", "--page-number needs a number of -1 or more"},
    {"mono", nullptr, "Print in black and white.", "モノクロで印刷。", nullptr},
    {"orientation", "portrait|landscape", "Paper orientation instead of the stored one.",
     "設定ファイルの印刷方向に代わる用紙の向き。", "--orientation needs portrait or landscape"},
    {"settings", "FILE", "Settings file (default YDsettei.bin here when present).",
     "設定ファイル（省略時はカレントフォルダの YDsettei.bin があればそれ）。", "--settings needs a file"},
    {"coltag", nullptr, "Read the input as a print file with colour tags.",
     "入力をカラータグ付きの印刷用ファイルとして読む。", nullptr},
    {"encoding", "auto|shift_jis|euc-jp|iso-2022-jp|utf-8|utf-16le|utf-16be",
     "Encoding of the input on the ASCII screen (default auto: detected).",
     "アスキー画面での入力の文字コード（省略時 auto: 自動判定）。",
     "--encoding needs auto, shift_jis, euc-jp, iso-2022-jp, utf-8, utf-16le or utf-16be"},
    {"utf8", nullptr, "Read the input as UTF-8 (--encoding utf-8).", "入力を UTF-8 として読む（--encoding utf-8）。", nullptr},
    {"binary-encoding-follows", nullptr,
     "The binary screen's character column reads the input in --encoding (auto: detected) "
     "instead of Shift-JIS; JIS stays Shift-JIS.",
     "バイナリ画面の文字欄を --encoding の文字コード（auto: 自動判定）で表示（JIS は Shift-JIS のまま）。", nullptr},
    {"line-break-rules", "on|off",
     "Japanese line-breaking rules on the ASCII screen (default: as tyld.ini beside the settings file).",
     "アスキー画面の禁則処理（省略時は設定ファイルと同じフォルダの tyld.ini のとおり）。",
     "--line-break-rules needs on or off"},
    {"print-name", "NAME", "Name printed in the footer instead of the file name.",
     "フッタにファイル名の代わりに印刷する名前。", "--print-name needs a name"},
    {"printer", "NAME", "Print on this system printer instead of writing a file.",
     "ファイルに書かずにこのプリンタで印刷。", "--printer needs a name"},
    {"dpi", "N", "Resolution of PNG output, 10 to 1200 (default 150).", "PNG 出力の解像度、10～1200（省略時 150）。",
     "--dpi needs a number from 10 to 1200"},
    {"find", "TEXT", "Search the ASCII screen for TEXT: print the hit count, then each hit's sheet and row.",
     "アスキー画面で TEXT を検索し、該当箇所の数と各箇所のシート・行を出力。", "--find needs a text"},
};

// Only names and value names reach the parser. A row with a value name takes a value; one without
// is a flag. The help strings stay unused here because UsageText writes the help.
void AddOptions(QCommandLineParser& parser) {
  parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
  parser.addOption(QCommandLineOption(QStringLiteral("version")));
  for (const OptionInfo& info : kOptions) {
    QCommandLineOption option(QString::fromLatin1(info.name));
    if (info.valueName != nullptr) option.setValueName(QString::fromLatin1(info.valueName));
    parser.addOption(option);
  }
}

// The message for a failed parse: an unknown option, or a value option given last.
std::string ParseError(const QCommandLineParser& parser, const std::vector<std::string>& args) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    const QString& n = unknown.first();
    // A one-letter name gets one dash, any longer name two: "x" becomes "-x", "foo" becomes
    // "--foo".
    return "unknown option '" + std::string(n.size() == 1 ? "-" : "--") + n.toStdString() + "'";
  }
  // The parser takes the argument after a value option whatever it is, so only the last
  // argument can lack its value.
  if (!args.empty()) {
    for (const OptionInfo& info : kOptions) {
      // Matches only the exact spelling "--name" as the last argument. For example, arguments
      // ending in "--dpi" give "--dpi needs a number from 10 to 1200". Anything else falls back to
      // the parser's own text.
      if (info.missing != nullptr && args.back() == std::string("--") + info.name) return info.missing;
    }
  }
  return parser.errorText().toStdString();
}

// The text of --find as the string search holds it: Shift-JIS, at most its 20 bytes.
// A character Shift-JIS cannot write is refused rather than searched as a stand-in.
std::optional<std::string> SearchText(const QString& text, std::string& why) {
  if (text.isEmpty()) {
    why = "--find needs a text";
    return std::nullopt;
  }
  // Each UTF-16 unit is checked alone; a negative code from Encode means Shift-JIS has no form for
  // it.
  for (const QChar c : text) {
    if (platform::codepage::Encode(c.unicode()) < 0) {
      why = "--find: '" + text.toStdString() + "' has a character that Shift-JIS cannot write";
      return std::nullopt;
    }
  }
  std::string sjis = platform::codepage::FromUtf16(text.toStdU16String());
  // The limit counts encoded bytes, not characters, so a double-byte character uses two of them.
  if (sjis.size() > static_cast<std::size_t>(search::kSearchTextBytes)) {
    why = "--find: '" + text.toStdString() + "' is " + std::to_string(sjis.size()) + " bytes in Shift-JIS; at most " +
          std::to_string(search::kSearchTextBytes) + " are searched";
    return std::nullopt;
  }
  return sjis;
}

}  // namespace

// Each line pairs a left column with its help. The help column starts two spaces past the longest
// left column in the list.
std::string UsageText(bool japanese) {
  // Written here rather than by the parser, whose headings follow Qt's translations and
  // would mix two languages.
  struct Line {
    std::string left;
    const char* help;
  };
  std::vector<Line> lines{{"-h, --help", japanese ? "このヘルプを表示。" : "Show this help."},
                          {"--version", japanese ? "バージョンを表示。" : "Show the version."}};
  for (const OptionInfo& info : kOptions) {
    std::string left = std::string("--") + info.name;
    if (info.valueName != nullptr) left += std::string(" <") + info.valueName + ">";
    lines.push_back({left, japanese ? info.helpJa : info.help});
  }
  std::size_t width = 0;
  for (const Line& l : lines) width = std::max(width, l.left.size());
  std::string text = japanese ? "使い方: tyld-render [オプション] FILE...\n"
                                "ファイルを Tyld のアスキー画面またはバイナリ画面が印刷するとおりに出力します。\n\n"
                                "オプション:\n"
                              : "Usage: tyld-render [options] FILE...\n"
                                "Renders files as Tyld's ASCII or binary screen prints them.\n\n"
                                "Options:\n";
  // Pads to the common width. For example, a left of 6 characters with width 30 gets 26 spaces
  // before its help.
  for (const Line& l : lines) text += "  " + l.left + std::string(width - l.left.size() + 2, ' ') + l.help + "\n";
  text += japanese ? "\n引数:\n  FILE...  入力ファイル。- は標準入力。\n\n"
                     "終了コード: 0 完了、2 使い方の誤り、3 印刷するものなし、4 出力に書き込めない。\n"
                     "入力が複数のときは、そのうち最も大きいコード。\n"
                   : "\nArguments:\n  FILE...  Input files; - is standard input.\n\n"
                     "Exit status: 0 done, 2 usage error, 3 nothing to print, 4 output not writable;\n"
                     "with several inputs the highest status of them all.\n";
  return text;
}

// Decided by the system locale's language alone; the country does not matter.
bool JapaneseLocale() { return QLocale::system().language() == QLocale::Japanese; }

std::string VersionText() { return std::string("tyld-render ") + platform::kVersionText + "\n"; }

ParseResult ParseRenderArguments(const std::vector<std::string>& args) {
  ParseResult result;
  // Returns the result with only the error filled in, so a caller never gets half-checked options.
  auto fail = [&result](const std::string& why) {
    result.error = why;
    return result;
  };
  QCommandLineParser parser;
  AddOptions(parser);
  // The parser holds text; an argument that is not valid UTF-8 (a file name in another
  // encoding) goes in as a stand-in that cannot be an option and comes back as its bytes.
  QStringList list{QStringLiteral("tyld-render")};
  std::map<QString, std::string> raw;
  for (const std::string& a : args) {
    QString text = QString::fromStdString(a);
    // fromStdString decodes UTF-8, so bytes that are not valid UTF-8 do not come back the same.
    // Such an argument is replaced by a name that starts with U+0001 rather than '-', so it never
    // parses as an option. Its number comes from raw.size(), so each is distinct, and raw keeps
    // its bytes.
    if (text.toStdString() != a) {
      text = QStringLiteral("\u0001raw-argument-%1").arg(raw.size());
      raw.emplace(text, a);
    }
    list << text;
  }
  if (!parser.parse(list)) return fail(ParseError(parser, args));
  // Help is checked before version, so giving both shows the help. Neither one checks the other
  // options' values.
  if (parser.isSet(QStringLiteral("help"))) {
    result.help = true;
    return result;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    result.version = true;
    return result;
  }
  // A value given twice: the last one counts, as on most command lines.
  const auto bytesOf = [&raw](const QString& text) {
    const auto it = raw.find(text);
    return it == raw.end() ? text.toStdString() : it->second;
  };
  auto value = [&parser, &bytesOf](const char* name) { return bytesOf(parser.value(QString::fromLatin1(name))); };
  auto isSet = [&parser](const char* name) { return parser.isSet(QString::fromLatin1(name)); };

  RenderOptions o;
  // These checks run in a fixed order, whatever order the flags came in, so that order decides
  // which error is reported when several are wrong.
  if (isSet("line-break-rules")) {
    const std::string v = value("line-break-rules");
    if (v == "on") o.lineBreakRules = 1;
    else if (v == "off") o.lineBreakRules = 0;
    else return fail("--line-break-rules: unknown value '" + v + "'");
  }
  if (isSet("screen")) {
    const std::string v = value("screen");
    if (v == "ascii") o.screen = Screen::Ascii;
    else if (v == "binary") o.screen = Screen::Binary;
    else return fail("--screen: unknown screen '" + v + "'");
  }
  if (isSet("format")) {
    const std::string v = value("format");
    if (v == "pdf") o.format = Format::Pdf;
    else if (v == "png") o.format = Format::Png;
    else if (v == "txt") o.format = Format::Txt;
    else if (v == "decoded") o.format = Format::Decoded;
    else return fail("--format: unknown format '" + v + "'");
  }
  if (isSet("out")) {
    o.out = value("out");
    if (o.out.empty()) return fail("--out needs a path or -");
  }
  if (isSet("out-dir")) {
    o.outDir = value("out-dir");
    if (o.outDir.empty()) return fail("--out-dir needs a directory");
    // --out is read before this check, so the clash is found whichever of the two flags comes
    // first.
    if (!o.out.empty()) return fail("--out and --out-dir exclude each other");
  }
  if (isSet("pages")) {
    const std::string v = value("pages");
    // "5" means pages 5 to 5, and "3-" means 3 to the end, with last left at 0. "3-7" is a range.
    // "-7" fails because the part before the dash is empty. "3-1" and "0-2" fail the range check.
    const auto dash = v.find('-');
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (dash == std::string::npos) {
      if (!ToInt(v, first)) return fail("--pages: '" + v + "' is not FIRST-LAST");
      last = first;
    } else if (!ToInt(v.substr(0, dash), first) || (dash + 1 < v.size() && !ToInt(v.substr(dash + 1), last))) {
      return fail("--pages: '" + v + "' is not FIRST-LAST");
    }
    if (first < 1 || (last != 0 && last < first)) return fail("--pages: '" + v + "' is not a range of pages from 1");
    o.firstPage = first;
    o.lastPage = last;
  }
  // -1 numbers each page as the page itself and 0 prints no number. Values below -1 are refused,
  // and so is a number that does not fit pageNumber.
  if (isSet("page-number") && (!ToInt(value("page-number"), o.pageNumber) || o.pageNumber < -1))
    return fail("--page-number needs a number of -1 or more");
  o.mono = isSet("mono");
  o.binaryFollowsEncoding = isSet("binary-encoding-follows");
  if (isSet("orientation")) {
    const std::string v = value("orientation");
    if (v == "portrait") o.orientation = 1;
    else if (v == "landscape") o.orientation = 2;
    else return fail("--orientation: unknown orientation '" + v + "'");
  }
  if (isSet("settings")) {
    o.settingsPath = value("settings");
    if (o.settingsPath.empty()) return fail("--settings needs a file");
  }
  o.colTag = isSet("coltag");
  if (isSet("encoding")) {
    const std::string v = value("encoding");
    // "auto" leaves the encoding as it was. Any other name is stored in o.encoding through
    // EncodingFromName, and the stored result is tested in the same expression.
    if (v != "auto" && !(o.encoding = platform::EncodingFromName(v))) return fail("--encoding: unknown encoding '" + v + "'");
  }
  if (isSet("utf8")) {
    // --utf8 alone, or together with --encoding utf-8, gives UTF-8. With --encoding naming another
    // encoding it is refused.
    if (isSet("encoding") && o.encoding != platform::TextEncoding::Utf8) return fail("--utf8 and --encoding disagree");
    o.encoding = platform::TextEncoding::Utf8;
  }
  if (isSet("print-name")) o.printName = value("print-name");
  if (isSet("printer")) {
    o.printer = value("printer");
    if (o.printer.empty()) return fail("--printer needs a name");
  }
  if (isSet("dpi") && (!ToInt(value("dpi"), o.dpi) || o.dpi < 10 || o.dpi > 1200))
    return fail("--dpi needs a number from 10 to 1200");

  if (isSet("find")) {
    std::string why;
    // The text is read as a QString, not through bytesOf, because SearchText re-encodes it to
    // Shift-JIS. An argument kept as raw bytes has no text to encode.
    const QString text = parser.value(QStringLiteral("find"));
    if (raw.count(text) != 0) return fail("--find: the text is not UTF-8");
    o.find = SearchText(text, why);
    if (!o.find) return fail(why);
    // o.screen was set further up, so --screen binary is caught here whichever order the flags
    // came in.
    if (o.screen == Screen::Binary) return fail("--find searches the ASCII screen; leave out --screen binary");
  }

  // Original bytes come back for file names that are not UTF-8. An empty name is refused before it
  // reaches any file call.
  for (const QString& f : parser.positionalArguments()) {
    if (f.isEmpty()) return fail("an empty FILE name");
    o.files.push_back(bytesOf(f));
  }
  if (o.files.empty()) return fail("FILE is missing");
  // Standard input can be read only once, so a second "-" would find nothing left to read.
  if (std::count(o.files.begin(), o.files.end(), "-") > 1) return fail("standard input (-) can be read only once");
  if (o.files.size() > 1) {
    // One named output cannot hold several renderings; text may follow text on standard output.
    const bool textOut = o.format == Format::Txt || o.format == Format::Decoded;
    // With several files, --out - is allowed only for txt or decoded output. For example,
    // "--format txt --out - a b" passes, while "--format pdf --out - a b" fails.
    if (!o.out.empty() && !(o.out == "-" && textOut))
      return fail("--out names one output; give --out-dir DIR for several files");
    // The hits of several files would be one list that cannot tell them apart.
    if (o.find) return fail("--find searches one FILE");
  }
  // A single-file run uses the first file as it is. RunRenderBatch sets file anew for each input.
  o.file = o.files.front();
  result.options = o;
  return result;
}

}  // namespace tyld::render
