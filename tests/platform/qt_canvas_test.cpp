#include "platform/qt_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tyld::platform {
namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 40;

// Draws on a white image through a QtCanvas with a 20-pixel IPAGothic.
template <class Draw>
QImage Paint(int& cell, Draw draw) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  {
    QtCanvas canvas(painter, {kWidth, kHeight, 96, 96});
    FontDescription font;
    font.height = -20;
    font.SetFace("IPAGothic");
    EXPECT_TRUE(canvas.SelectFont(font));
    cell = canvas.Metrics().cellWidth;
    draw(canvas);
  }
  return image;
}

bool InkIn(const QImage& image, int left, int right) {
  for (int x = std::max(0, left); x < std::min(right, kWidth); ++x)
    for (int y = 0; y < kHeight; ++y)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

// A run drawn in one call puts every glyph where a PutText of its piece would, on its
// cells: "A" at cell 1, "亜" (a pair, two cells) at 4, "BC" at 8 and 9, nothing between.
TEST(QtCanvas, RunPutsEachGlyphOnItsCell) {
  int cw = 0;
  const std::string wide = "\x88\x9F";  // 亜
  const auto pieces = [&](int c) {
    return std::vector<TextPiece>{{c, "A"}, {4 * c, wide}, {8 * c, "B C"}};
  };
  int probe = 0;
  Paint(probe, [](Canvas&) {});
  ASSERT_GT(probe, 0);
  const QImage run = Paint(cw, [&](Canvas& canvas) { canvas.PutTexts(10, pieces(probe)); });
  const QImage single = Paint(cw, [&](Canvas& canvas) {
    for (const TextPiece& p : pieces(probe)) canvas.PutText(p.x, 10, p.sjis);
  });
  EXPECT_EQ(run, single);
  EXPECT_FALSE(InkIn(run, 0, cw));
  EXPECT_TRUE(InkIn(run, cw, 2 * cw));
  EXPECT_FALSE(InkIn(run, 2 * cw + 1, 4 * cw - 1));
  EXPECT_TRUE(InkIn(run, 4 * cw, 6 * cw));
  EXPECT_FALSE(InkIn(run, 6 * cw + 1, 8 * cw - 1));
  EXPECT_TRUE(InkIn(run, 8 * cw, 9 * cw));
  EXPECT_FALSE(InkIn(run, 9 * cw + 1, 10 * cw - 1));  // the space stays empty
  EXPECT_TRUE(InkIn(run, 10 * cw, 11 * cw));
  EXPECT_FALSE(InkIn(run, 11 * cw + 1, kWidth));
}

// The canvas keeps the fonts it made: going back to one, after more fonts than it keeps,
// must measure and draw as that font did when it was new, glyphs from the font and a pair
// without a character (drawn as its two bytes) alike.
TEST(QtCanvas, FontSelectedAgainMeasuresAndDrawsAsNew) {
  const auto font = [](int height) {
    FontDescription f;
    f.height = -height;
    f.SetFace("IPAGothic");
    return f;
  };
  const std::string text = "A\x81\x9B\x88\x9F\x85\x40";  // A○亜, then 0x85 0x40
  const auto draw = [&](int reselections, FontMetrics& metrics) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      QtCanvas canvas(painter, {kWidth, kHeight, 96, 96});
      for (int i = 0; i < reselections; ++i) {
        EXPECT_TRUE(canvas.SelectFont(font(20)));
        for (int h = 8; h < 20; ++h) EXPECT_TRUE(canvas.SelectFont(font(h)));
        canvas.PutText(0, 0, text);  // fills the glyphs of the small fonts in between
      }
      canvas.Flush();
      image.fill(Qt::white);
      EXPECT_TRUE(canvas.SelectFont(font(20)));
      metrics = canvas.Metrics();
      canvas.PutText(4, 10, text);
    }
    return image;
  };
  FontMetrics fresh;
  FontMetrics again;
  const QImage first = draw(0, fresh);
  const QImage later = draw(3, again);
  EXPECT_EQ(again.height, fresh.height);
  EXPECT_EQ(again.cellWidth, fresh.cellWidth);
  EXPECT_EQ(again.ascent, fresh.ascent);
  EXPECT_EQ(later, first);
  EXPECT_TRUE(InkIn(first, 4, 4 + fresh.cellWidth));
  EXPECT_TRUE(InkIn(first, 4 + 5 * fresh.cellWidth, 4 + 7 * fresh.cellWidth));
}

// Text is held back and drawn in runs, yet each piece keeps its colour and its place among
// the other drawing: a character drawn on its own takes the colour of its piece, a
// rectangle drawn over a letter hides it, and text held in a font the canvas lets go of
// (after more fonts than it keeps) is still drawn.
TEST(QtCanvas, HeldBackTextKeepsColourAndOrder) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  int cw = 0;
  {
    QPainter painter(&image);
    QtCanvas canvas(painter, {kWidth, kHeight, 96, 96});
    FontDescription font;
    font.height = -20;
    font.SetFace("IPAGothic");
    ASSERT_TRUE(canvas.SelectFont(font));
    cw = canvas.Metrics().cellWidth;
    canvas.SetTextColor(Rgb(255, 0, 0));
    canvas.PutText(cw, 10, "A");
    canvas.PutText(3 * cw, 10, "B");
    canvas.SetTextColor(Rgb(0, 0, 255));
    canvas.PutText(5 * cw, 10, "C\x85\x40");  // the pair has no character: drawn on its own
    canvas.PutText(8 * cw, 10, "X");
    canvas.Rectangle(8 * cw, 0, 9 * cw, kHeight, {PenStyle::None, 0}, {BrushStyle::White, 0});
    canvas.PutText(10 * cw, 10, "D");
    for (int h = 8; h < 18; ++h) {
      FontDescription other = font;
      other.height = -h;
      ASSERT_TRUE(canvas.SelectFont(other));
    }
    canvas.PutText(12 * cw, 10, "E");
  }
  // The strongest colour in a cell: red, blue or none (white or grey).
  const auto colourIn = [&](int cell) {
    int red = 0;
    int blue = 0;
    for (int x = cell * cw; x < (cell + 1) * cw; ++x)
      for (int y = 0; y < kHeight; ++y) {
        const QRgb p = image.pixel(x, y);
        red = std::max(red, qRed(p) - qBlue(p));
        blue = std::max(blue, qBlue(p) - qRed(p));
      }
    return red > 100 ? 'r' : blue > 100 ? 'b' : '-';
  };
  EXPECT_EQ(colourIn(1), 'r');
  EXPECT_EQ(colourIn(3), 'r');
  EXPECT_EQ(colourIn(5), 'b');
  EXPECT_EQ(colourIn(6), 'b');
  EXPECT_FALSE(InkIn(image, 8 * cw, 9 * cw));
  EXPECT_EQ(colourIn(10), 'b');
  EXPECT_EQ(colourIn(12), 'b');
  // D in its own 20-pixel font, not in the one that took its place in the canvas's store.
  int inkRows = 0;
  for (int y = 0; y < kHeight; ++y) {
    bool ink = false;
    for (int x = 10 * cw; x < 11 * cw; ++x) ink = ink || image.pixel(x, y) != qRgb(255, 255, 255);
    inkRows += ink ? 1 : 0;
  }
  EXPECT_GE(inkRows, 10);
}

}  // namespace
}  // namespace tyld::platform
