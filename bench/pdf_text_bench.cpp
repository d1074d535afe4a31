// Text pages into a PDF, as tyld-render writes a text's sheets: rows of Japanese text
// (mostly pairs, some ASCII words) in a fixed-pitch font, a page at a time, the whole
// document ended and written to memory; through QtCanvas on Qt's PDF engine (printing, and
// tyld-render for what its own writer cannot draw) and through PdfCanvas. With pages of
// the same few characters and pages of ~2,900 distinct ones, it shows the per-glyph work
// and the font embedding.
#include <QBuffer>
#include <QImage>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/pdf_canvas.h"
#include "platform/qt_canvas.h"

namespace {

using tyld::platform::FontDescription;
using tyld::platform::QtCanvas;

constexpr int kRowsPerPage = 90;
constexpr int kCellsPerRow = 80;

// Shift-JIS rows: hiragana, level-1 kanji from `kanjiLeads` lead bytes, 、。 and ASCII words.
std::vector<std::string> MakeRows(int count, int kanjiLeads) {
  std::mt19937 random(10);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) {
    std::string row;
    while (row.size() + 6 <= kCellsPerRow) {
      const double x = unit(random);
      if (x < 0.45) {
        row += '\x82';
        row += static_cast<char>(159 + static_cast<int>(unit(random) * 83));
      } else if (x < 0.85) {
        int trail = 64 + static_cast<int>(unit(random) * 188);
        if (trail >= 127) ++trail;
        row += static_cast<char>(137 + static_cast<int>(unit(random) * kanjiLeads));
        row += static_cast<char>(trail);
      } else if (x < 0.92) {
        row += '\x81';
        row += static_cast<char>(65 + static_cast<int>(unit(random) * 2));
      } else {
        row += "Tyld ";
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void WritePages(benchmark::State& state, int kanjiLeads) {
  const int pages = static_cast<int>(state.range(0));
  const std::vector<std::string> rows = MakeRows(pages * kRowsPerPage, kanjiLeads);
  std::size_t bytes = 0;
  for (auto _ : state) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QtCanvas canvas(painter, {4700, 6800, 600, 600});
    FontDescription font;
    font.height = -67;
    font.SetFace("IPAGothic");
    canvas.SelectFont(font);
    for (int p = 0; p < pages; ++p) {
      if (p > 0) writer.newPage();
      for (int r = 0; r < kRowsPerPage; ++r)
        canvas.PutText(240, 72 * r, rows[static_cast<std::size_t>(p * kRowsPerPage + r)]);
      canvas.Flush();  // the page's text, before the next page or the end
    }
    painter.end();
    bytes = static_cast<std::size_t>(pdf.size());
  }
  state.SetBytesProcessed(state.iterations() * pages * kRowsPerPage * kCellsPerRow);
  state.SetLabel(std::to_string(bytes / 1024) + " KB of PDF");
}

void WriteOwnPages(benchmark::State& state, int kanjiLeads) {
  const int pages = static_cast<int>(state.range(0));
  const std::vector<std::string> rows = MakeRows(pages * kRowsPerPage, kanjiLeads);
  QImage measure(10, 10, QImage::Format_RGB32);
  measure.setDotsPerMeterX(static_cast<int>(600 / 0.0254));
  measure.setDotsPerMeterY(static_cast<int>(600 / 0.0254));
  std::size_t bytes = 0;
  for (auto _ : state) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    tyld::platform::PdfCanvas canvas(buffer, &measure, {4700, 6800, 600, 600}, {595, 842, 14.04, 14.04, 600});
    FontDescription font;
    font.height = -67;
    font.SetFace("IPAGothic");
    canvas.SelectFont(font);
    for (int p = 0; p < pages; ++p) {
      if (p > 0) canvas.NewPage();
      for (int r = 0; r < kRowsPerPage; ++r)
        canvas.PutText(240, 72 * r, rows[static_cast<std::size_t>(p * kRowsPerPage + r)]);
    }
    if (!canvas.Finish(QStringLiteral("bench"), QStringLiteral("Tyld"))) state.SkipWithError("not written");
    bytes = static_cast<std::size_t>(pdf.size());
  }
  state.SetBytesProcessed(state.iterations() * pages * kRowsPerPage * kCellsPerRow);
  state.SetLabel(std::to_string(bytes / 1024) + " KB of PDF");
}

// Few distinct characters: the per-glyph drawing and the page streams' compression.
void BM_PdfTextPagesFewGlyphs(benchmark::State& state) { WritePages(state, 1); }
BENCHMARK(BM_PdfTextPagesFewGlyphs)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// As the 1 MB Japanese text of the peer comparison: about 2,900 distinct characters.
void BM_PdfTextPagesManyGlyphs(benchmark::State& state) { WritePages(state, 15); }
BENCHMARK(BM_PdfTextPagesManyGlyphs)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_OwnPdfTextPagesFewGlyphs(benchmark::State& state) { WriteOwnPages(state, 1); }
BENCHMARK(BM_OwnPdfTextPagesFewGlyphs)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_OwnPdfTextPagesManyGlyphs(benchmark::State& state) { WriteOwnPages(state, 15); }
BENCHMARK(BM_OwnPdfTextPagesManyGlyphs)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  tyld::platform::InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
