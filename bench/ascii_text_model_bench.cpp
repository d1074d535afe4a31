// Text model build over a generated Shift-JIS file: mixed kana/kanji and ASCII lines of
// varying length with CR LF, a TAB now and then.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ascii/document_text.h"
#include "ascii/row_scan.h"
#include "ascii/search_stretches.h"
#include "ascii/text_model.h"
#include "document/document_buffer.h"
#include "search/string_matcher.h"

namespace {

std::vector<std::uint8_t> MakeShiftJis(std::size_t size) {
  std::vector<std::uint8_t> d;
  d.reserve(size + 256);
  std::mt19937 rng(7);
  while (d.size() < size) {
    const int chars = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < chars; ++i) {
      const unsigned r = rng() % 10;
      if (r < 4) {
        d.push_back(static_cast<std::uint8_t>(0x88 + rng() % 8));  // kanji rows
        d.push_back(static_cast<std::uint8_t>(0x40 + rng() % 0x3F));
      } else if (r < 5) {
        d.push_back(0x82);  // hiragana
        d.push_back(static_cast<std::uint8_t>(0x9F + rng() % 80));
      } else if (r == 5 && i % 16 == 0) {
        d.push_back('\t');
      } else {
        d.push_back(static_cast<std::uint8_t>('!' + rng() % 90));
      }
    }
    d.push_back('\r');
    d.push_back('\n');
  }
  d.resize(size);
  return d;
}

void BM_BuildTextModel(benchmark::State& state) {
  const auto doc = MakeShiftJis(static_cast<std::size_t>(state.range(0)) << 20);
  tyld::ascii::TextModelOptions o;
  o.ColourTagMode = static_cast<int>(state.range(1));
  for (auto _ : state) {
    tyld::ascii::TextModel m;
    benchmark::DoNotOptimize(tyld::ascii::BuildTextModel(m, doc, o));
    benchmark::DoNotOptimize(m.TotalRows());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_BuildTextModel)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

// The screen's row index of a document in memory (the text check, then the rows counted
// with their checkpoints): what the sheet count of a text waits for. Arg 0: mixed /
// all-Japanese lines; arg 1: the rows cut by one thread / by two.
const tyld::document::DocumentBuffer& Document(bool japanese) {
  static tyld::document::DocumentBuffer* docs[2] = {};
  auto*& doc = docs[japanese ? 1 : 0];
  if (doc == nullptr) {
    doc = new tyld::document::DocumentBuffer;  // kept for the whole run
    std::vector<std::uint8_t> bytes = MakeShiftJis(std::size_t{100} << 20);
    for (std::size_t i = 0; japanese && i + 1 < bytes.size(); ++i) {
      if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] < 0x80 && bytes[i + 1] != '\r' && bytes[i + 1] != '\n') {
        bytes[i] = 0x88;  // a kanji in place of two single bytes
        bytes[i + 1] = 0x9F;
        ++i;
      } else if (bytes[i] >= 0x81) {
        ++i;
      }
    }
    doc->LoadBytes(bytes, "/tmp/bench.txt");
  }
  return *doc;
}

void BM_IndexDocument(benchmark::State& state) {
  const auto& doc = Document(state.range(0) == 1);
  tyld::ascii::TextModelOptions o;
  o.DocExt = ".txt";
  std::int64_t rows = 0;
  for (auto _ : state) {
    tyld::ascii::DisplaySource source;
    rows = tyld::ascii::IndexDocument(doc, o, source, {}, tyld::ascii::kScanPartBytes,
                                      state.range(1) == 1 ? tyld::ascii::kScanSplitBytes : INT64_MAX)
               .totalRows;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * doc.Length());
}
BENCHMARK(BM_IndexDocument)->ArgsProduct({{0, 1}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);

// The row cut alone: rows counted, checkpoints kept (no text check). Arg 0: mixed / all-Japanese
// lines; arg 1: on one core / shared by two threads (the wall time is the measure).
void BM_ScanRows(benchmark::State& state) {
  const auto& doc = Document(state.range(0) == 1);
  tyld::ascii::TextModelOptions o;
  o.DocExt = ".txt";
  const auto source = tyld::ascii::DisplaySource::OfDocument(doc, 0, std::nullopt);
  const std::int64_t split = state.range(1) == 1 ? tyld::ascii::kScanSplitBytes : INT64_MAX;
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = tyld::ascii::ScanRows(source, o, {}, tyld::ascii::kScanPartBytes, split).totalRows;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * doc.Length());
}
BENCHMARK(BM_ScanRows)->ArgsProduct({{0, 1}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);

// The string search over the rows' visible text as the screen runs it: the bytes read for
// where occurrences may be, those stretches cut into rows and their text fed to the matcher.
// Arg 0: an ASCII and a Japanese string found all over (every stretch is cut); arg 1: an
// ASCII word and a Japanese word found a few times; arg 2: those in all-Japanese lines.
void BM_SearchRows(benchmark::State& state) {
  const auto& doc = Document(state.range(0) == 2);
  tyld::ascii::TextModelOptions o;
  o.DocExt = ".txt";
  tyld::ascii::DisplaySource source;
  const tyld::ascii::RowIndex index = tyld::ascii::IndexDocument(doc, o, source);
  tyld::search::StringSearchState strings;
  const std::string common[] = {"Qz", "\x82\xa0"};
  const std::string rare[] = {"Tyld5", "\x8a\xbf\x8e\x9a"};  // and a kanji word
  for (int i = 0; i < 2; ++i) {
    const std::string& text = state.range(0) == 0 ? common[i] : rare[i];
    std::copy(text.begin(), text.end(), strings.SearchText[static_cast<std::size_t>(i)].begin());
    strings.SearchLength[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(text.size());
    strings.SearchColour[static_cast<std::size_t>(i)] = i + 1;
  }
  std::size_t runs = 0;
  for (auto _ : state) {
    runs = tyld::ascii::SearchRows(source, index, o, strings).value_or(std::vector<tyld::search::MarkRun>()).size();
    benchmark::DoNotOptimize(runs);
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * doc.Length());
}
// Two threads share a search of this size: the wall time is the measure.
BENCHMARK(BM_SearchRows)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The check for bytes that refuse a text, alone: the part of the scan every build reads first.
void BM_TextCheck(benchmark::State& state) {
  const auto doc = MakeShiftJis(std::size_t{100} << 20);
  for (auto _ : state) benchmark::DoNotOptimize(tyld::ascii::FindNonTextByte(doc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_TextCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
