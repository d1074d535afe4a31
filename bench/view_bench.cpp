// The binary screen on big files: a page turn (the command plus a full paint of the screen
// into a pixmap) at the start, the middle and the end of a 1 GiB document; a one-byte edit,
// its undo and redo there, each with the repaint; End on a 64 GiB sparse file; the byte
// search's count over a 4 GiB file in the page cache; F3 from the first hit of a 64 GiB
// sparse file to its last.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

#include "binary/binary_view.h"
#include "pages/screen_action.h"
#include <filesystem>
#include <fstream>
#include <vector>

#include "pages/shared_state.h"
#include "platform/fonts.h"
#include "search/hit_scan.h"

namespace {

using tyld::binary::BinaryView;

tyld::pages::SharedState* bigShared = nullptr;  // View()'s state

BinaryView* View() {
  static BinaryView* view = [] {
    auto* shared = new tyld::pages::SharedState;  // the benchmark's own, kept with the view for the whole run
    bigShared = shared;
    tyld::document::DocumentBuffer& doc = shared->document;
    // A 1 GiB file, read on demand as the pages turned to ask for it.
    const std::int64_t n = std::int64_t{1} << 30;
    const std::string path = (std::filesystem::temp_directory_path() / "tyld-view-bench-big.bin").string();
    {
      std::ofstream out(path, std::ios::binary);
      std::vector<char> page(4096);
      for (std::int64_t i = 0; i < n; i += 4096) {
        std::memset(page.data(), static_cast<int>(i / 4096 % 251), page.size());
        out.write(page.data(), static_cast<std::streamsize>(page.size()));
      }
    }
    doc.LoadDataFile(path);
    std::filesystem::remove(path);  // the open file reads on
    shared->printers.Initialise({});
    auto* v = new BinaryView(shared->workspace);
    v->resize(1000, 900);
    v->show();
    return v;
  }();
  return view;
}

void BM_BinaryPageTurn(benchmark::State& state) {
  BinaryView* view = View();
  const int count = view->PageCount();
  // The 1-based byte position at the given percentage of the data.
  const std::int64_t position = std::max<std::int64_t>(1, (std::int64_t{1} << 30) * state.range(0) / 100);
  for (auto _ : state) {
    state.PauseTiming();
    view->JumpToPosition(position);
    benchmark::DoNotOptimize(view->viewport()->grab());
    const bool atEnd = view->CurrentPage() >= count - 1;
    state.ResumeTiming();
    view->Run(atEnd ? tyld::pages::ScreenAction::PrevPage : tyld::pages::ScreenAction::NextPage);
    benchmark::DoNotOptimize(view->viewport()->grab());
  }
  state.SetLabel("page " + std::to_string(view->CurrentPage() + 1) + " of " + std::to_string(count));
}
BENCHMARK(BM_BinaryPageTurn)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(20);

// One byte written on the page shown, then undone, then redone: each with the repaint the
// binary screen makes of it (Arg 0 write, 1 undo, 2 redo).
void BM_OneByteEdit1GiB(benchmark::State& state) {
  BinaryView* view = View();
  tyld::document::DocumentBuffer& doc = bigShared->document;
  view->JumpToPosition((std::int64_t{1} << 29) + 1);
  const tyld::document::ByteWrite write{std::int64_t{1} << 29, 0x5A};
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) >= 1) (void)doc.WriteBytes({&write, 1});
    if (state.range(0) == 2) (void)doc.Undo();
    benchmark::DoNotOptimize(view->viewport()->grab());
    state.ResumeTiming();
    switch (state.range(0)) {
      case 0: (void)doc.WriteBytes({&write, 1}); break;
      case 1: (void)doc.Undo(); break;
      default: (void)doc.Redo(); break;
    }
    benchmark::DoNotOptimize(view->viewport()->grab());
    state.PauseTiming();
    while (doc.CanUndo()) (void)doc.Undo();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 0 ? "write" : state.range(0) == 1 ? "undo" : "redo");
}
BENCHMARK(BM_OneByteEdit1GiB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

// A 64 GiB sparse file: 3 MB of bytes at the start, a line at the end; 'A' bytes at 1000
// and at the end for the searches. Removed once opened (the open file reads on).
std::string SparseFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tyld-view-bench-sparse.bin").string();
    std::ofstream out(p, std::ios::binary);
    std::vector<char> bytes(3'000'000);
    std::uint32_t x = 12345;
    for (char& c : bytes) {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(0x20 + (x >> 16) % 0x20);  // no 'A' (0x41) among them
    }
    bytes[1000] = 'A';
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::int64_t size = std::int64_t{64} << 30;
    const std::string end = "THE END OF A 64 GIB FILE A\r\n";
    out.seekp(size - static_cast<std::int64_t>(end.size()));
    out.write(end.data(), static_cast<std::streamsize>(end.size()));
    return p;
  }();
  return path;
}

struct SparseView {
  tyld::pages::SharedState shared;
  BinaryView* view = nullptr;
};

SparseView& Sparse() {
  static SparseView* s = [] {
    auto* v = new SparseView;
    v->shared.document.LoadDataFile(SparseFile());
    std::filesystem::remove(SparseFile());  // the open file reads on
    v->shared.printers.Initialise({});
    v->view = new BinaryView(v->shared.workspace);
    v->view->resize(1000, 900);
    v->view->show();
    return v;
  }();
  return *s;
}

void BM_SparseEndToLastPage(benchmark::State& state) {
  BinaryView* view = Sparse().view;
  for (auto _ : state) {
    state.PauseTiming();
    view->Run(tyld::pages::ScreenAction::FirstPage);
    benchmark::DoNotOptimize(view->viewport()->grab());
    state.ResumeTiming();
    view->Run(tyld::pages::ScreenAction::LastPage);
    benchmark::DoNotOptimize(view->viewport()->grab());
  }
  state.SetLabel("page " + std::to_string(view->CurrentPage() + 1) + " of " + std::to_string(view->PageCount()));
}
BENCHMARK(BM_SparseEndToLastPage)->Unit(benchmark::kMillisecond)->Iterations(10);

// F3 from the first hit to the next, the last one at the file's end.
void BM_SparseStepFirstToLastHit(benchmark::State& state) {
  const tyld::document::DocumentBuffer& doc = Sparse().shared.document;
  tyld::search::Highlights marks;
  marks.bytes = true;
  marks.values = {'A', 0, 0, 0};
  marks.bits = {1, 0, 0, 0};
  const auto read = [&doc](std::int64_t at, std::span<std::uint8_t> out) { return doc.Read(at, out); };
  const auto next = [&doc](std::int64_t at) { return doc.NextData(at); };
  std::int64_t hit = 0;
  for (auto _ : state) hit = tyld::search::FindMarkedByte(marks, read, next, doc.Length(), 1001, true);
  state.SetLabel("hit at " + std::to_string(hit) + " of " + std::to_string(doc.Length()));
}
BENCHMARK(BM_SparseStepFirstToLastHit)->Unit(benchmark::kMillisecond)->Iterations(10);

// The byte search's count over a 4 GiB file of text lines, in the page cache (written just
// before, so its pages are cached; about 4 GiB of memory must be free for that).
void BM_ByteCount4GiBFile(benchmark::State& state) {
  const std::int64_t n = std::int64_t{4} << 30;
  const std::string path = (std::filesystem::temp_directory_path() / "tyld-view-bench-4g.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(std::size_t{1} << 20);
    std::uint32_t x = 7;
    for (std::size_t i = 0; i < block.size(); ++i) {
      x = x * 1103515245u + 12345u;
      block[i] = (x >> 16) % 80 == 0 ? '\n' : static_cast<char>('a' + (x >> 16) % 26);
    }
    for (std::int64_t at = 0; at < n; at += static_cast<std::int64_t>(block.size()))
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  tyld::document::DocumentBuffer doc;
  doc.LoadDataFile(path);
  std::filesystem::remove(path);
  tyld::search::MarkedValues values;
  values.values = {'\n', 'q', 0, 0};
  values.count = 2;
  const tyld::document::DocumentBuffer::Snapshot data = doc.TakeSnapshot();
  const auto read = [&data](std::int64_t at, std::span<std::uint8_t> out) { return data.Read(at, out); };
  const auto next = [&data](std::int64_t at) { return data.NextData(at); };
  std::int64_t count = 0;
  for (auto _ : state) {
    tyld::search::CountProgress progress;
    count = tyld::search::CountMarkedBytes(values, read, next, data.Length(), progress).value_or(-1);
  }
  state.SetBytesProcessed(state.iterations() * n);
  state.SetLabel(std::to_string(count) + " hits");
}
BENCHMARK(BM_ByteCount4GiBFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  tyld::platform::InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
