#include "platform/pdf_canvas.h"

#include <QDateTime>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/truetype_subset.h"

namespace tyld::platform {
namespace {

// zlib's fastest level: its streams are a quarter bigger than at the default level, in a
// third of the time, and compressing is most of what is left of writing a text page.
constexpr int kCompression = 1;

// The objects written last, numbered first.
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;

std::uint16_t U16(const QByteArray& t, qsizetype at) {
  return static_cast<std::uint16_t>((static_cast<std::uint8_t>(t[at]) << 8) | static_cast<std::uint8_t>(t[at + 1]));
}
std::int16_t S16(const QByteArray& t, qsizetype at) { return static_cast<std::int16_t>(U16(t, at)); }

// A byte's own character, or the byte as Latin-1 when it has none (as QtCanvas draws it).
char16_t SingleUnit(std::uint8_t b) {
  const char16_t u = codepage::DecodeByte(b);
  return (u != 0 || b == 0) ? u : static_cast<char16_t>(b);
}

QByteArray Deflate(const QByteArray& data) {
  return qCompress(data, kCompression).mid(4);  // qCompress puts the length first
}

QByteArray Hex4(quint32 v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

// A text string of the document information, UTF-16 with its byte-order mark, in hex.
QByteArray TextString(const QString& s) {
  QByteArray bytes("\xFE\xFF", 2);
  for (const QChar c : s) {
    bytes.append(static_cast<char>(c.unicode() >> 8));
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
  }
  return "<" + bytes.toHex().toUpper() + ">";
}

QByteArray Real(double v) { return QByteArray::number(v, 'f', 4); }

}  // namespace

PdfCanvas::PdfCanvas(QIODevice& out, QPaintDevice* measure, DeviceMetrics caps, const PdfPageGeometry& page)
    : out_(out), measure_(measure), caps_(caps), geo_(page), offsets_(kInfo + 1, 0) {
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  page_.reserve(std::size_t{1} << 20);
  NewPage();
}

void PdfCanvas::Write(const QByteArray& bytes) {
  if (!written_) return;
  written_ = out_.write(bytes) == bytes.size();
  size_ += bytes.size();
}

int PdfCanvas::NewObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size()) - 1;
}

void PdfCanvas::WriteStream(int id, const QByteArray& data, const QByteArray& extra) {
  const QByteArray packed = Deflate(data);
  offsets_[static_cast<std::size_t>(id)] = size_;
  Write(QByteArray::number(id) + " 0 obj\n<< /Length " + QByteArray::number(packed.size()) +
        " /Filter /FlateDecode" + extra + " >>\nstream\n");
  Write(packed);
  Write("\nendstream\nendobj\n");
}

void PdfCanvas::Number(double v) {
  char buf[32];
  const auto whole = static_cast<long long>(v);
  if (static_cast<double>(whole) == v) std::snprintf(buf, sizeof buf, "%lld", whole);
  else std::snprintf(buf, sizeof buf, "%.4f", v);
  page_ += buf;
}

void PdfCanvas::EndPage() {
  if (!pageOpen_) return;
  CloseText();
  page_ += "Q\n";
  const int content = NewObject();
  WriteStream(content, QByteArray::fromRawData(page_.data(), static_cast<qsizetype>(page_.size())));
  const int id = NewObject();
  offsets_[static_cast<std::size_t>(id)] = size_;
  Write(QByteArray::number(id) + " 0 obj\n<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 " +
        Real(geo_.widthPt) + " " + Real(geo_.heightPt) + "] /Contents " + QByteArray::number(content) +
        " 0 R >>\nendobj\n");
  pageIds_.push_back(id);
  page_.clear();
  pageOpen_ = false;
}

void PdfCanvas::NewPage() {
  EndPage();
  // Device pixels, y down, from the printable area's corner: text and rectangles are
  // placed in the numbers the page painters give.
  const double k = 72.0 / geo_.dpi;
  page_ += "q ";
  Number(k);
  page_ += " 0 0 ";
  Number(-k);
  page_ += ' ';
  Number(geo_.leftPt);
  page_ += ' ';
  Number(geo_.heightPt - geo_.topPt);
  page_ += " cm\n";
  fillSet_ = false;
  pageOpen_ = true;
}

bool PdfCanvas::SelectFont(const FontDescription& font) {
  if (font.height == 0 && font.width == 0 && font.faceName[0] == 0) return false;
  QFont f = ToQFont(font);
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i].font == f) {
      current_ = static_cast<int>(i);
      return true;
    }
  }
  const FontMetrics m = MeasureFont(f, measure_);
  if (m.height <= 0) return false;
  Font loaded;
  loaded.metrics = m;
  loaded.raw = QRawFont::fromFont(f);
  loaded.glyphs = GlyphMap(loaded.raw);
  // Emboldened, slanted or lined text is Qt's own drawing; so are proportional fonts.
  if (!m.fixedPitch || f.bold() || f.italic() || f.underline() || f.strikeOut() || !HasTrueTypeOutlines(loaded.raw)) {
    supported_ = false;
  } else {
    const QByteArray head = loaded.raw.fontTable("head");
    const QByteArray hhea = loaded.raw.fontTable("hhea");
    const QByteArray hmtx = loaded.raw.fontTable("hmtx");
    loaded.unitsPerEm = std::max<int>(1, U16(head, 18));
    const int metrics = U16(hhea, 34);
    for (int i = 0; i < metrics && 4 * i + 1 < hmtx.size(); ++i) loaded.advances.push_back(U16(hmtx, 4 * i));
    if (loaded.advances.empty()) supported_ = false;
  }
  // One embedded font for a face at any size, as text extraction groups characters by font.
  loaded.face = static_cast<int>(fonts_.size());
  for (const Font& other : fonts_)
    if (other.raw.familyName() == loaded.raw.familyName() && other.raw.styleName() == loaded.raw.styleName())
      loaded.face = other.face;
  loaded.font = std::move(f);
  fonts_.push_back(std::move(loaded));
  current_ = static_cast<int>(fonts_.size()) - 1;
  return true;
}

FontMetrics PdfCanvas::Metrics() const {
  return current_ < 0 ? FontMetrics{} : fonts_[static_cast<std::size_t>(current_)].metrics;
}

int PdfCanvas::TextExtent(std::string_view sjis) const { return codepage::CellCount(sjis) * Metrics().cellWidth; }

std::uint16_t PdfCanvas::AdvanceOf(const Font& f, quint32 glyph) const {
  return glyph < f.advances.size() ? f.advances[glyph] : f.advances.back();
}

void PdfCanvas::FillColour(Colour c) {
  if (fillSet_ && fill_ == c) return;
  Number(RedOf(c) / 255.0);
  page_ += ' ';
  Number(GreenOf(c) / 255.0);
  page_ += ' ';
  Number(BlueOf(c) / 255.0);
  page_ += " rg\n";
  fill_ = c;
  fillSet_ = true;
}

void PdfCanvas::CloseText() {
  if (!inText_) return;
  page_ += "> Tj\nET\n";
  inText_ = false;
}

// Each glyph is shown on its own and the next one placed by a move from it, as Qt's engine
// wrote them: text extraction lays out a page by the strings shown as well as by where
// their characters are.
void PdfCanvas::PutGlyph(Font& f, quint32 glyph, int x, int baseline) {
  if (!inText_ || textFont_ != current_ || textY_ != baseline || !fillSet_ || fill_ != color_) {
    CloseText();
    FillColour(color_);
    page_ += "BT /F";
    page_ += std::to_string(f.face);
    page_ += ' ';
    Number(f.font.pixelSize());
    page_ += " Tf 1 0 0 -1 ";
    Number(x);
    page_ += ' ';
    Number(baseline);
    page_ += " Tm <";
    inText_ = true;
    textFont_ = current_;
    textY_ = baseline;
  } else {
    const int move = x - lastX_;
    if (move != lastMove_) {  // on a grid the move repeats: its text is made once
      lastMove_ = move;
      lastMoveText_ = "> Tj\n" + std::to_string(move) + " 0 Td <";
    }
    page_ += lastMoveText_;
  }
  lastX_ = x;
  static constexpr char kHex[] = "0123456789ABCDEF";
  page_ += kHex[(glyph >> 12) & 0xF];
  page_ += kHex[(glyph >> 8) & 0xF];
  page_ += kHex[(glyph >> 4) & 0xF];
  page_ += kHex[glyph & 0xF];
  std::vector<bool>& used = fonts_[static_cast<std::size_t>(f.face)].used;
  if (used.size() <= glyph) used.resize(glyph + 1, false);
  used[glyph] = true;
}

// The cells as QtCanvas lays them out: one per single-byte character, two per pair, the
// glyph at the start of its cell, spaces and control characters left empty.
void PdfCanvas::PutText(int x, int y, std::string_view sjis) {
  if (current_ < 0 || sjis.empty() || !supported_) return;
  Font& f = fonts_[static_cast<std::size_t>(current_)];
  const int cw = f.metrics.cellWidth;
  const int baseline = y + f.metrics.ascent;
  const auto put = [&](char16_t u, int at) {
    if (u <= 0x20) return;
    const quint32 glyph = f.glyphs(u);
    if (glyph == 0 || glyph > 0xFFFF) supported_ = false;  // the font fallback is Qt's
    else PutGlyph(f, glyph, at, baseline);
  };
  int at = x;
  for (std::size_t i = 0; i < sjis.size() && supported_; ++i) {
    const auto b = static_cast<std::uint8_t>(sjis[i]);
    if (codepage::IsLeadByte(b) && i + 1 < sjis.size()) {
      const auto trail = static_cast<std::uint8_t>(sjis[++i]);
      const char16_t u = codepage::DecodePair(b, trail);
      if (u != 0) put(u, at);
      else if (SingleUnit(b) > 0x20) supported_ = false;  // drawn as its two bytes by Qt's layout
      at += 2 * cw;
    } else {
      put(SingleUnit(b), at);
      at += cw;
    }
  }
}

void PdfCanvas::Rectangle(int left, int top, int right, int bottom, Pen pen, Brush brush) {
  if (right <= left || bottom <= top) return;
  if (pen.style != PenStyle::None) {
    supported_ = false;  // outlines are one device pixel wide: Qt's cosmetic pens
    return;
  }
  if (brush.style == BrushStyle::Hollow) return;
  CloseText();
  Colour c = Rgb(255, 255, 255);
  if (brush.style == BrushStyle::LightGrey) c = Rgb(192, 192, 192);
  else if (brush.style == BrushStyle::Black) c = 0;
  else if (brush.style == BrushStyle::Solid) c = brush.color;
  FillColour(c);
  Number(left);
  page_ += ' ';
  Number(top);
  page_ += ' ';
  Number(right - left);
  page_ += ' ';
  Number(bottom - top);
  page_ += " re f\n";
}

void PdfCanvas::Line(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, Pen pen) {
  if (pen.style != PenStyle::None) supported_ = false;
}

void PdfCanvas::WriteFont(std::size_t index, int id) {
  const Font& f = fonts_[index];
  QByteArray name = "TYLD" + QByteArray(1, static_cast<char>('A' + index / 26 % 26)) +
                    QByteArray(1, static_cast<char>('A' + index % 26)) + "+";
  for (const QChar c : f.raw.familyName())
    if (c.unicode() < 128 && c.isLetterOrNumber()) name.append(static_cast<char>(c.unicode()));
  const double em = f.unitsPerEm;
  // In thousandths of the em to six places, cut as Qt's engine wrote them: text extraction
  // places characters by the ascent and descent.
  const auto scaled = [em](int v) {
    return QByteArray::number(std::trunc(v * 1000.0 / em * 1e6) / 1e6, 'f', 6);
  };
  const QByteArray head = f.raw.fontTable("head");
  const QByteArray hhea = f.raw.fontTable("hhea");

  // Text extraction reads each glyph as the lowest code unit the font maps to it.
  std::vector<char16_t> unit(f.used.size(), 0);
  for (const auto& [from, to] : {std::pair<int, int>{1, 0xD800}, std::pair<int, int>{0xE000, 0x10000}}) {
    // One call for all the units outside the surrogates, which have no glyphs of their own.
    std::vector<QChar> units;
    for (int u = from; u < to; ++u) units.emplace_back(static_cast<char16_t>(u));
    std::vector<quint32> glyphs(units.size(), 0);
    int count = static_cast<int>(units.size());
    if (!f.raw.glyphIndexesForChars(units.data(), count, glyphs.data(), &count)) continue;
    for (int i = 0; i < count; ++i) {
      const quint32 glyph = glyphs[static_cast<std::size_t>(i)];
      if (glyph < unit.size() && f.used[glyph] && unit[glyph] == 0) unit[glyph] = static_cast<char16_t>(from + i);
    }
  }
  std::set<quint32> keep;
  QByteArray widths;
  QByteArray cmap;
  int entries = 0;
  QByteArray block;
  for (quint32 glyph = 1; glyph < f.used.size(); ++glyph) {
    if (!f.used[glyph]) continue;
    keep.insert(glyph);
    widths += QByteArray::number(glyph) + " [" + QByteArray::number(AdvanceOf(f, glyph) * 1000.0 / em, 'f', 3) + "] ";
    if (unit[glyph] == 0) continue;
    block += "<" + Hex4(glyph) + "> <" + Hex4(unit[glyph]) + ">\n";
    if (++entries % 100 == 0) {
      cmap += "100 beginbfchar\n" + block + "endbfchar\n";
      block.clear();
    }
  }
  if (entries % 100 != 0) cmap += QByteArray::number(entries % 100) + " beginbfchar\n" + block + "endbfchar\n";

  offsets_[static_cast<std::size_t>(id)] = size_;
  Write(QByteArray::number(id) + " 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
        " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(id + 1) + " 0 R] /ToUnicode " +
        QByteArray::number(id + 4) + " 0 R >>\nendobj\n");
  offsets_[static_cast<std::size_t>(id + 1)] = size_;
  Write(QByteArray::number(id + 1) + " 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        QByteArray::number(id + 2) + " 0 R /CIDToGIDMap /Identity /W [" + widths + "] >>\nendobj\n");
  offsets_[static_cast<std::size_t>(id + 2)] = size_;
  Write(QByteArray::number(id + 2) + " 0 obj\n<< /Type /FontDescriptor /FontName /" + name +
        " /Flags 4 /FontBBox [" + scaled(S16(head, 36)) + " " + scaled(S16(head, 38)) + " " + scaled(S16(head, 40)) +
        " " + scaled(S16(head, 42)) + "] /ItalicAngle 0 /Ascent " + scaled(S16(hhea, 4)) + " /Descent " +
        scaled(S16(hhea, 6)) + " /CapHeight " + scaled(S16(hhea, 4)) + " /StemV 80 /FontFile2 " +
        QByteArray::number(id + 3) + " 0 R >>\nendobj\n");
  const QByteArray file = TrueTypeSubset(f.raw, keep);
  WriteStream(id + 3, file, " /Length1 " + QByteArray::number(file.size()));
  WriteStream(id + 4,
              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
              "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
              "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                  cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
}

bool PdfCanvas::Finish(const QString& title, const QString& creator) {
  if (!supported_) return false;
  EndPage();
  QByteArray fonts;
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i].face != static_cast<int>(i) ||
        !std::any_of(fonts_[i].used.begin(), fonts_[i].used.end(), [](bool u) { return u; }))
      continue;
    const int id = NewObject();
    for (int k = 0; k < 4; ++k) NewObject();
    WriteFont(i, id);
    fonts += " /F" + QByteArray::number(static_cast<int>(i)) + " " + QByteArray::number(id) + " 0 R";
  }
  const auto object = [this](int id, const QByteArray& body) {
    offsets_[static_cast<std::size_t>(id)] = size_;
    Write(QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n");
  };
  object(kResources, "<< /ProcSet [/PDF /Text] /Font <<" + fonts + " >> >>");
  QByteArray kids;
  for (const int id : pageIds_) kids += QByteArray::number(id) + " 0 R ";
  object(kPages, "<< /Type /Pages /Count " + QByteArray::number(static_cast<qulonglong>(pageIds_.size())) +
                     " /Kids [" + kids + "] >>");
  object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
  object(kInfo, "<< /Title " + TextString(title) + " /Creator " + TextString(creator) + " /Producer " +
                    TextString(creator) + " /CreationDate (D:" +
                    QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>");
  const qint64 xref = size_;
  QByteArray table = "xref\n0 " + QByteArray::number(static_cast<qulonglong>(offsets_.size())) + "\n0000000000 65535 f \n";
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    char line[24];
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offsets_[i]));
    table += line;
  }
  Write(table + "trailer\n<< /Size " + QByteArray::number(static_cast<qulonglong>(offsets_.size())) +
        " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
  return written_;
}

}  // namespace tyld::platform
