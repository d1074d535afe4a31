#pragma once
// Canvas on a QPainter: screen widgets, printers, PDF writers and images.
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <vector>

#include "platform/canvas.h"
#include "platform/glyph_map.h"

class QPainter;

namespace tyld::platform {

class QtCanvas : public Canvas {
 public:
  // The painter must be active; caps describe the device (printable area and resolution).
  QtCanvas(QPainter& painter, DeviceMetrics caps);
  ~QtCanvas() override { Flush(); }
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;
  // Draws the text still held back. Text in one font and colour is held and drawn as one
  // run when the font or colour changes, before any other drawing and at the latest when
  // the canvas goes: the PDF writer pays for each run it is given. Call it before the
  // painter's state is restored or the page is changed.
  void Flush();

  [[nodiscard]] DeviceMetrics Device() const override { return caps_; }
  // A font selected before is taken from the canvas's own store: a sheet selects its footer
  // and text fonts in turn, and measuring a font or mapping its characters costs far more
  // than the drawing of a row.
  bool SelectFont(const FontDescription& font) override;
  [[nodiscard]] FontMetrics Metrics() const override { return Current().metrics; }
  [[nodiscard]] int TextExtent(std::string_view sjis) const override;
  void PutText(int x, int y, std::string_view sjis) override;
  void PutTexts(int y, std::span<const TextPiece> pieces) override;
  void SetTextColor(Colour color) override { color_ = color; }
  [[nodiscard]] Colour TextColor() const override { return color_; }
  void Rectangle(int left, int top, int right, int bottom, Pen pen, Brush brush) override;
  void Line(int x1, int y1, int x2, int y2, Pen pen) override;

 private:
  // A font made for this canvas's device, with what drawing it needs.
  struct LoadedFont {
    QFont font;
    FontMetrics metrics;
    QRawFont raw;  // the font's own glyphs, for runs placed on cells (fixed pitch only)
    GlyphMap glyphs;
  };
  [[nodiscard]] const LoadedFont& Current() const { return fonts_[current_]; }
  void DrawCells(int baseline, std::span<const TextPiece> pieces);

  QPainter& painter_;
  DeviceMetrics caps_;
  std::vector<LoadedFont> fonts_;  // fonts_[0]: nothing selected yet
  std::size_t current_ = 0;
  QList<quint32> glyphs_;  // the run being drawn, kept to reuse their storage
  QList<QPointF> positions_;
  Colour color_ = 0;
  QList<quint32> pendingGlyphs_;  // the text held back, all in one font and colour
  QList<QPointF> pendingPositions_;
  std::size_t pendingFont_ = 0;
  Colour pendingColour_ = 0;
};

}  // namespace tyld::platform
