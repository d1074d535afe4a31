#pragma once
// A canvas that writes a PDF itself, for text pages. Qt's PDF engine spends most of a text
// document's time on each glyph (a linear search of the glyphs used so far) and on the
// embedded font (every glyph's outline loaded for its width); here glyphs are marked in a
// table, widths read from the font, the font embedded as a TrueType subset that keeps its
// glyph ids, and the streams compressed at zlib's fastest level. It draws fixed-pitch text
// in plain TrueType fonts and filled rectangles; anything else (another font, a character
// without a glyph, a line) makes it unsupported, and the caller writes the document with
// Qt's engine instead. Text extraction sees what it saw from Qt's engine: each glyph shown
// on its own and moved to from the one before, one font for a face at all sizes, the
// font's ascent and descent, each glyph read as the lowest code unit the font maps to it.
#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/glyph_map.h"

class QIODevice;
class QPaintDevice;

namespace tyld::platform {

// Where the device's pixels lie on the page.
struct PdfPageGeometry {
  double widthPt = 595;   // the page, in points
  double heightPt = 842;
  double leftPt = 0;      // the device's (0, 0), from the page's top left
  double topPt = 0;
  int dpi = 600;          // device pixels per inch
};

class PdfCanvas : public Canvas {
 public:
  // Fonts are measured on `measure` (the printer the pages are laid out for). The PDF goes
  // to `out` as the pages are done; nothing is held but the page being drawn and the fonts.
  PdfCanvas(QIODevice& out, QPaintDevice* measure, DeviceMetrics caps, const PdfPageGeometry& page);

  [[nodiscard]] DeviceMetrics Device() const override { return caps_; }
  bool SelectFont(const FontDescription& font) override;
  [[nodiscard]] FontMetrics Metrics() const override;
  [[nodiscard]] int TextExtent(std::string_view sjis) const override;
  void PutText(int x, int y, std::string_view sjis) override;
  void SetTextColor(Colour color) override { color_ = color; }
  [[nodiscard]] Colour TextColor() const override { return color_; }
  void Rectangle(int left, int top, int right, int bottom, Pen pen, Brush brush) override;
  void Line(int x1, int y1, int x2, int y2, Pen pen) override;

  // Ends the page drawn so far and starts the next.
  void NewPage();
  // False once something was asked for that this canvas cannot draw.
  [[nodiscard]] bool Supported() const { return supported_; }
  // Ends the last page and writes the fonts and the document's tables; false when the
  // canvas was unsupported or the output could not be written.
  bool Finish(const QString& title, const QString& creator);

 private:
  struct Font {
    QFont font;
    FontMetrics metrics;
    QRawFont raw;
    int unitsPerEm = 1000;
    std::vector<std::uint16_t> advances;       // by glyph, font units
    GlyphMap glyphs;
    int face = 0;                              // the font of the same face embedded for it
    std::vector<bool> used;                    // by glyph, on the face's font
  };
  [[nodiscard]] std::uint16_t AdvanceOf(const Font& f, quint32 glyph) const;
  void PutGlyph(Font& f, quint32 glyph, int x, int baseline);
  void FillColour(Colour c);
  void CloseText();
  void Number(double v);
  void EndPage();
  int NewObject();
  void Write(const QByteArray& bytes);
  void WriteStream(int id, const QByteArray& data, const QByteArray& extra = {});
  void WriteFont(std::size_t index, int id);

  QIODevice& out_;
  QPaintDevice* measure_;
  DeviceMetrics caps_;
  PdfPageGeometry geo_;
  std::vector<Font> fonts_;
  int current_ = -1;
  Colour color_ = 0;
  bool supported_ = true;
  bool written_ = true;

  qint64 size_ = 0;                 // bytes written so far
  std::vector<qint64> offsets_;     // by object id
  std::vector<int> pageIds_;
  std::string page_;                // the content of the page being drawn
  bool pageOpen_ = false;
  // The open text object: its font, row and where its last glyph went.
  bool inText_ = false;
  int textFont_ = -1;
  int textY_ = 0;
  int lastX_ = 0;
  Colour fill_ = 0;
  bool fillSet_ = false;
  int lastMove_ = 0;
  std::string lastMoveText_ = "> Tj\n0 0 Td <";
};

}  // namespace tyld::platform
