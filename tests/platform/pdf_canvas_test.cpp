#include "platform/pdf_canvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/fonts.h"
#include "platform/truetype_subset.h"

namespace tyld::platform {
namespace {

FontDescription Gothic(int height) {
  FontDescription f;
  f.height = -height;
  f.SetFace("IPAGothic");
  return f;
}

// The subset keeps the outlines of the glyphs asked for, under their own ids, and drops
// the others.
TEST(TrueTypeSubset, KeepsTheOutlinesAskedForUnderTheirIds) {
  const QRawFont font = QRawFont::fromFont(ToQFont(Gothic(40)));
  ASSERT_TRUE(HasTrueTypeOutlines(font));
  const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("A亜B"));
  ASSERT_EQ(glyphs.size(), 3);
  const QByteArray subset = TrueTypeSubset(font, {glyphs[0], glyphs[1]});
  const QRawFont cut(subset, 40);
  ASSERT_TRUE(cut.isValid());
  EXPECT_LT(subset.size(), font.fontTable("glyf").size() / 10);
  EXPECT_EQ(cut.pathForGlyph(glyphs[0]), font.pathForGlyph(glyphs[0]));
  EXPECT_EQ(cut.pathForGlyph(glyphs[1]), font.pathForGlyph(glyphs[1]));
  EXPECT_FALSE(font.pathForGlyph(glyphs[2]).isEmpty());
  EXPECT_TRUE(cut.pathForGlyph(glyphs[2]).isEmpty());
}

class PdfCanvasTest : public ::testing::Test {
 protected:
  PdfCanvasTest() : device_(10, 10, QImage::Format_RGB32) {
    device_.setDotsPerMeterX(static_cast<int>(600 / 0.0254));
    device_.setDotsPerMeterY(static_cast<int>(600 / 0.0254));
    buffer_.setBuffer(&pdf_);
    buffer_.open(QIODevice::WriteOnly);
  }
  // Draws with `draw` on a canvas of two A4 pages; the result of Finish.
  bool Write(const std::function<void(PdfCanvas&)>& draw) {
    PdfCanvas canvas(buffer_, &device_, {4700, 6800, 600, 600}, {595, 842, 14.04, 14.04, 600});
    EXPECT_TRUE(canvas.SelectFont(Gothic(67)));
    draw(canvas);
    return canvas.Finish(QStringLiteral("アスキー印刷"), QStringLiteral("Tyld"));
  }
  QImage device_;
  QByteArray pdf_;
  QBuffer buffer_;
};

// A document of two pages in two colours and two sizes of a face: every object is where the
// cross-reference table says, the face is embedded once, and a PDF reader gets each page's
// text back, Japanese and ASCII.
TEST_F(PdfCanvasTest, WritesADocumentReadersTakeApart) {
  ASSERT_TRUE(Write([](PdfCanvas& canvas) {
    canvas.PutText(0, 0, "\x8D\x5C\x91\xA2\x89\xF0\x90\xCD ABC");  // 構造解析 ABC
    canvas.Rectangle(0, 200, 400, 260, {PenStyle::None, 0}, {BrushStyle::LightGrey, 0});
    canvas.NewPage();
    canvas.SetTextColor(Rgb(255, 0, 0));
    canvas.PutText(0, 100, "page 2");
    canvas.SelectFont(Gothic(50));  // the same face smaller: the same embedded font
    canvas.PutText(0, 300, "small");
  }));
  const std::string text = pdf_.toStdString();
  const std::size_t start = text.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t xref = std::stoul(text.substr(start + 10));
  ASSERT_EQ(text.compare(xref, 5, "xref\n"), 0);
  const QRegularExpression entry(QStringLiteral("(\\d{10}) 00000 n"));
  int id = 1;
  for (auto it = entry.globalMatch(QString::fromLatin1(pdf_.mid(static_cast<qsizetype>(xref)))); it.hasNext(); ++id) {
    const auto at = static_cast<std::size_t>(it.next().captured(1).toLongLong());
    EXPECT_EQ(text.compare(at, std::to_string(id).size() + 6, std::to_string(id) + " 0 obj"), 0) << "object " << id;
  }
  EXPECT_GT(id, 10);
  EXPECT_NE(text.find("/Count 2"), std::string::npos);
  EXPECT_EQ(text.find("/FontFile2"), text.rfind("/FontFile2"));
#ifndef _WIN32
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext missing";
  const QString path = QDir::temp().filePath(QStringLiteral("tyld-pdf-canvas-test.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf_);
  file.close();
  FILE* p = popen(("pdftotext -enc UTF-8 '" + path.toStdString() + "' -").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string read;
  char buf[4096];
  while (const std::size_t n = fread(buf, 1, sizeof buf, p)) read.append(buf, n);
  pclose(p);
  QFile::remove(path);
  EXPECT_NE(read.find("構造解析 ABC"), std::string::npos) << read;
  EXPECT_NE(read.find("page 2"), std::string::npos) << read;
  EXPECT_NE(read.find("small"), std::string::npos) << read;
#endif
}

// What the canvas cannot draw as Qt's engine would makes it unsupported, and Finish says so.
TEST_F(PdfCanvasTest, WhatItCannotDrawMakesItUnsupported) {
  const struct {
    const char* what;
    std::function<void(PdfCanvas&)> draw;
  } cases[] = {
      {"a bold font", [](PdfCanvas& c) {
         FontDescription bold = Gothic(67);
         bold.weight = 700;
         c.SelectFont(bold);
       }},
      {"a user-defined character without a glyph", [](PdfCanvas& c) { c.PutText(0, 0, "A\xF0\x40"); }},
      {"a pair without a character", [](PdfCanvas& c) { c.PutText(0, 0, "\x85\x40"); }},
      {"a line", [](PdfCanvas& c) { c.Line(0, 0, 10, 10, {PenStyle::Solid, 0}); }},
      {"an outlined rectangle", [](PdfCanvas& c) { c.Rectangle(0, 0, 10, 10, {PenStyle::Solid, 0}, {}); }},
  };
  for (const auto& c : cases) {
    pdf_.clear();
    buffer_.seek(0);
    EXPECT_FALSE(Write(c.draw)) << c.what;
  }
  EXPECT_TRUE(Write([](PdfCanvas& c) { c.PutText(0, 0, "A \x88\x9F\x1F"); })) << "text, a space, a control byte";
}

}  // namespace
}  // namespace tyld::platform
