// The ASCII screen on a 1 GB Shift-JIS text (mixed lines: ASCII, Japanese, TABs, long lines,
// CR LF), as a user meets it: the file opened (first sheet, sheet count), a font, a page
// format and the UTF-8 switch changed, a byte written and undone. Each reports how long the
// window did not answer: the longest the UI thread was away from its event loop, read off a
// timer that ticks every millisecond while the work goes on.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ascii/ascii_view.h"
#include "pages/screen_action.h"
#include "pages/shared_state.h"
#include "platform/fonts.h"
#include "search/mark_runs.h"
#include "search/string_search.h"

namespace {

using tyld::ascii::AsciiView;

// A 1 GB text, made once and kept in the temporary folder for later runs.
std::string BigText() {
  const std::string path = (std::filesystem::temp_directory_path() / "tyld-ascii-view-bench-1g.txt").string();
  constexpr std::int64_t kSize = std::int64_t{1} << 30;
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) == static_cast<std::uintmax_t>(kSize)) return path;
  std::mt19937 rng(3);
  std::string block;
  while (block.size() < (std::size_t{4} << 20)) {
    const unsigned kind = rng() % 20;
    const int chars = kind == 0 ? 300 : 10 + static_cast<int>(rng() % 70);
    for (int i = 0; i < chars; ++i) {
      const unsigned r = rng() % 10;
      if (r < 5) {
        block += static_cast<char>(0x88 + rng() % 8);  // kanji
        block += static_cast<char>(0x40 + rng() % 0x3F);
      } else if (r == 5 && i % 16 == 0) {
        block += '\t';
      } else {
        block += static_cast<char>('!' + rng() % 90);
      }
    }
    block += kind < 10 ? "\r\n" : "\n";
  }
  std::ofstream out(path, std::ios::binary);
  for (std::int64_t n = 0; n < kSize; n += static_cast<std::int64_t>(block.size()))
    out.write(block.data(), static_cast<std::streamsize>(std::min<std::int64_t>(kSize - n, static_cast<std::int64_t>(block.size()))));
  return path;
}

// The longest gap between the UI thread's visits to its event loop since Reset().
class StallMeter {
 public:
  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  void Reset() {
    clock_.start();
    last_ = 0;
    longest_ = 0;
  }
  // A call made on the UI thread stalls it as long as it runs.
  void Tick() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  [[nodiscard]] double LongestMs() const { return static_cast<double>(longest_) / 1e6; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

struct Bench {
  tyld::pages::SharedState shared;
  AsciiView* view = nullptr;
  StallMeter* meter = nullptr;
};

Bench& Ascii() {
  static Bench* b = [] {
    auto* bench = new Bench;  // kept for the whole run
    bench->shared.printers.Initialise({});
    bench->view = new AsciiView(bench->shared.workspace);
    bench->view->resize(1000, 900);
    bench->view->show();
    bench->meter = new StallMeter;
    return bench;
  }();
  return *b;
}

// Runs the event loop until `done`, at most 60 s; the time it took in ms.
template <class Done>
double WaitFor(const Done& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 1);
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void Open(Bench& b, const std::string& path) {
  b.shared.document.LoadDataFile(path);
  WaitFor([&] { return !b.view->Building(); });
}

// Runs `command` on the UI thread and waits for its rows: the first sheet, the sheet count
// and the longest stall, as counters of the last run.
template <class Command>
void MeasureRows(benchmark::State& state, Bench& b, const Command& command) {
  b.meter->Reset();
  QElapsedTimer t;
  t.start();
  command();
  b.meter->Tick();
  WaitFor([&] { return b.view->PageCount() > 0; });
  state.counters["first_sheet_ms"] = static_cast<double>(t.nsecsElapsed()) / 1e6;
  WaitFor([&] { return !b.view->Building(); });
  state.counters["sheet_count_ms"] = static_cast<double>(t.nsecsElapsed()) / 1e6;
  state.counters["stall_ms"] = b.meter->LongestMs();
}

void BM_OpenText1GB(benchmark::State& state) {
  Bench& b = Ascii();
  const std::string path = BigText();
  for (auto _ : state) {
    b.shared.document.Clear();
    QApplication::processEvents();
    MeasureRows(state, b, [&] { b.shared.document.LoadDataFile(path); });
  }
  state.SetLabel(std::to_string(b.view->PageCount()) + " sheets");
}
BENCHMARK(BM_OpenText1GB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Arg 0: the font's size, 1: the characters per line, 2: the UTF-8 switch.
void BM_SettingChange1GB(benchmark::State& state) {
  Bench& b = Ascii();
  if (b.shared.document.Length() != (std::int64_t{1} << 30)) Open(b, BigText());
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    auto& live = b.shared.live;
    MeasureRows(state, b, [&] {
      switch (state.range(0)) {
        case 0:
          live.asciiFont.choice.pointSize = flip ? 120 : 100;
          b.view->Rebuild();
          break;
        case 1:
          live.ascii.AscCharsPerLine = flip ? 100 : 80;
          b.view->Rebuild();
          break;
        default:
          b.view->Run(flip ? tyld::pages::ScreenAction::Utf8On : tyld::pages::ScreenAction::Utf8Off);
          break;
      }
    });
  }
  state.SetLabel(state.range(0) == 0 ? "font size" : state.range(0) == 1 ? "characters per line" : "UTF-8 switch");
}
BENCHMARK(BM_SettingChange1GB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// The strings searched: a word found a few times at most, and one found all over.
tyld::search::StringSearchState SearchFor(bool common) {
  tyld::search::StringSearchState strings;
  const std::string text = common ? "Qz" : "Tyld5";
  std::copy(text.begin(), text.end(), strings.SearchText[0].begin());
  strings.SearchLength[0] = static_cast<std::int32_t>(text.size());
  strings.SearchColour[0] = 1;
  return strings;
}

// The string search over the whole text (its bytes in the page cache) as the view's worker
// runs it: a word found a few times at most (Arg 0), one found all over (Arg 1).
void BM_Search1GB(benchmark::State& state) {
  Bench& b = Ascii();
  if (b.shared.document.Length() != (std::int64_t{1} << 30)) Open(b, BigText());
  b.view->Run(tyld::pages::ScreenAction::Utf8Off);
  WaitFor([&] { return !b.view->Building(); });
  const tyld::search::StringSearchState strings = SearchFor(state.range(0) == 1);
  std::size_t runs = 0;
  for (auto _ : state) runs = b.view->Screen().FindStrings(strings).value_or(std::vector<tyld::search::MarkRun>()).size();
  state.counters["runs"] = static_cast<double>(runs);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * b.shared.document.Length());
}
BENCHMARK(BM_Search1GB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A byte written on the sheet shown in the middle of the text (Arg 0), or its undo (Arg 1),
// or written with a string search on (Arg 2: its marks made again): the rows cut again and
// the sheet repainted.
void BM_OneByteEdit1GB(benchmark::State& state) {
  Bench& b = Ascii();
  if (b.shared.document.Length() != (std::int64_t{1} << 30)) Open(b, BigText());
  auto& doc = b.shared.document;
  b.view->Run(tyld::pages::ScreenAction::Utf8Off);
  WaitFor([&] { return !b.view->Building(); });
  const std::int64_t at = std::int64_t{1} << 29;
  const tyld::document::ByteWrite write{at, '\n'};
  if (state.range(0) == 2) {
    b.shared.searches.strings = SearchFor(true);
    b.view->Screen().SetMarks(*b.view->Screen().FindStrings(b.shared.searches.strings), true);
  }
  double stall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 1) (void)doc.WriteBytes({&write, 1});
    b.meter->Reset();
    state.ResumeTiming();
    if (state.range(0) == 0) {
      (void)doc.WriteBytes({&write, 1});
    } else {
      (void)doc.Undo();
    }
    benchmark::DoNotOptimize(b.view->viewport()->grab());
    b.meter->Tick();
    state.PauseTiming();
    stall = std::max(stall, b.meter->LongestMs());
    while (doc.CanUndo()) (void)doc.Undo();
    state.ResumeTiming();
  }
  state.counters["stall_ms"] = stall;
  if (state.range(0) == 2) {
    state.counters["hits"] = static_cast<double>(tyld::search::CountTextHits(b.view->Screen().Marks()));
    b.shared.searches.strings = {};
    b.view->Screen().SetMarks({});
  }
  state.SetLabel(std::string(state.range(0) == 1 ? "undo" : "write") + (b.view->Building() ? ", cut again from scratch" : ""));
}
BENCHMARK(BM_OneByteEdit1GB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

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
