// Search speed over large data. The data is made in memory with a fixed seed: printable
// text lines (like the files people print) with a handful of planted occurrences.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "search/byte_finder.h"
#include "search/byte_search.h"
#include "search/highlights.h"
#include "search/sequence_search.h"
#include "search/string_matcher.h"
#include "search/string_search.h"

namespace {

using tyld::search::ByteFinder;

constexpr std::size_t kGiB = std::size_t{1} << 30;
constexpr std::size_t kText = 100u * 1000 * 1000;
const std::uint8_t kPattern[] = {0x5A, 0x51, 0x7E, 0x23, 0x01, 0x4C};  // "ZQ~#\x01L"

// Text lines of 60..100 printable characters; `planted` copies of the pattern spread over it.
std::vector<std::uint8_t> MakeText(std::size_t size, int planted) {
  std::vector<std::uint8_t> data(size);
  std::mt19937_64 rng(42);
  std::size_t line = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (line == 0) line = 60 + rng() % 40;
    if (--line == 0) {
      data[i] = '\n';
    } else {
      const auto r = rng();
      data[i] = static_cast<std::uint8_t>(r % 5 == 0 ? ' ' : 'a' + (r >> 8) % 26);
    }
  }
  for (int k = 0; k < planted; ++k) {
    const std::size_t at = (size / static_cast<std::size_t>(planted + 1)) * static_cast<std::size_t>(k + 1);
    std::memcpy(data.data() + at, kPattern, sizeof kPattern);
  }
  return data;
}

const std::vector<std::uint8_t>& Gib() {
  static const auto data = MakeText(kGiB, 10);
  return data;
}

void BM_SequenceSearch1GiB(benchmark::State& st) {
  const auto& data = Gib();
  tyld::search::Highlights marks;
  tyld::search::SequenceSearchState state;
  state.PatternLength = sizeof kPattern;
  std::copy(std::begin(kPattern), std::end(kPattern), state.PatternByte.begin());
  for (auto _ : st) {
    benchmark::DoNotOptimize(tyld::search::RunSequenceSearch(tyld::search::ReaderOf(data),
                                                             static_cast<std::int64_t>(data.size()), marks, state));
  }
  st.counters["found"] = state.ResultCount();
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * data.size()));
}
BENCHMARK(BM_SequenceSearch1GiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The finder alone against the standard library's Boyer-Moore-Horspool, for comparison.
void BM_Finder1GiB(benchmark::State& st) {
  const auto& data = Gib();
  const ByteFinder finder(kPattern);
  std::size_t found = 0;
  for (auto _ : st) {
    found = 0;
    for (auto p = finder.Find(data, 0); p != ByteFinder::npos; p = finder.Find(data, p + 1)) ++found;
  }
  st.counters["found"] = static_cast<double>(found);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * data.size()));
}
BENCHMARK(BM_Finder1GiB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StdHorspool1GiB(benchmark::State& st) {
  const auto& data = Gib();
  const std::boyer_moore_horspool_searcher searcher(std::begin(kPattern), std::end(kPattern));
  std::size_t found = 0;
  for (auto _ : st) {
    found = 0;
    for (auto it = std::search(data.begin(), data.end(), searcher); it != data.end();
         it = std::search(it + 1, data.end(), searcher)) {
      ++found;
    }
  }
  st.counters["found"] = static_cast<double>(found);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * data.size()));
}
BENCHMARK(BM_StdHorspool1GiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ByteSearchFourValues1GiB(benchmark::State& st) {
  const auto& data = Gib();
  std::vector<std::uint8_t> marks(data.size());
  tyld::search::ByteSearchState state;
  state.SearchByte = {'e', ' ', '\n', 0x01};
  state.ByteColour = {1, 2, 3, 4};
  state.ByteSearchActive = 1;
  tyld::search::Highlights found;
  tyld::search::MatchBytes(found, state);
  // The marks of all the data, as pages and F3 compute them from the bytes.
  for (auto _ : st) {
    tyld::search::MarkRange(found, data, 0, marks);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * data.size()));
}
BENCHMARK(BM_ByteSearchFourValues1GiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// Four strings of everyday words over 100 MB of text: many matches, all marked.
void BM_StringSearch100MB(benchmark::State& st) {
  const auto text = MakeText(kText, 10);
  std::vector<std::uint8_t> marks(text.size() + 1);
  tyld::search::StringSearchState state;
  const tyld::search::StringSearchRequest request{{"abc", "q", "zz z", "ZQ~#"}, {1, 2, 3, 4}};
  tyld::search::ConfirmStringSearch(request, state);
  for (auto _ : st) {
    tyld::search::MatchStrings(text, marks, state);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}
BENCHMARK(BM_StringSearch100MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// Shift-JIS text as a sheet shows it: rows of 30..40 characters, mostly hiragana, then
// kanji, katakana and ASCII; `rowStarts` gets where each row starts.
std::vector<std::uint8_t> MakeJapaneseText(std::size_t size, std::vector<std::int64_t>& rowStarts) {
  static const std::uint16_t kKanji[] = {0x93FA, 0x967B, 0x938C, 0x8B9E, 0x89EF, 0x8ED0, 0x906C, 0x91E5,
                                         0x944E, 0x9286, 0x8F6F, 0x8E9E, 0x8D73, 0x8AD4, 0x8E96, 0x8EA9,
                                         0x95B6, 0x8E9A, 0x8C9F, 0x8DF5, 0x955C, 0x8EA6, 0xE382, 0xE9B6};
  std::vector<std::uint8_t> data;
  data.reserve(size + 2);
  std::mt19937_64 rng(7);
  std::size_t row = 0;
  while (data.size() < size) {
    if (row == 0) {
      row = 30 + rng() % 11;
      rowStarts.push_back(static_cast<std::int64_t>(data.size()));
    }
    --row;
    const auto r = rng() % 100;
    if (r < 50) {
      data.insert(data.end(), {0x82, static_cast<std::uint8_t>(0x9F + rng() % 83)});  // hiragana
    } else if (r < 70) {
      const std::uint16_t k = kKanji[rng() % std::size(kKanji)];
      data.insert(data.end(), {static_cast<std::uint8_t>(k >> 8), static_cast<std::uint8_t>(k)});
    } else if (r < 85) {
      const auto t = static_cast<std::uint8_t>(0x40 + rng() % 86);  // katakana
      data.insert(data.end(), {0x83, static_cast<std::uint8_t>(t >= 0x7F ? t + 1 : t)});
    } else {
      data.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? ' ' : 'a' + rng() % 26));
    }
  }
  data.resize(size);
  return data;
}

// Rows of the ASCII text: a row starts after each line end.
std::vector<std::int64_t> RowStartsOf(const std::vector<std::uint8_t>& text) {
  std::vector<std::int64_t> rows{0};
  for (std::size_t k = 0; k + 1 < text.size(); ++k)
    if (text[k] == '\n') rows.push_back(static_cast<std::int64_t>(k + 1));
  return rows;
}

// The streaming matcher fed 4 MB pieces with their row starts, as a sheet index hands
// them over; the argument is the number of strings searched.
void StreamStrings(benchmark::State& st, const std::vector<std::uint8_t>& text,
                   const std::vector<std::int64_t>& rowStarts, const std::array<std::string, 4>& strings) {
  constexpr std::size_t kPiece = 4u << 20;
  tyld::search::StringSearchState state;
  tyld::search::StringSearchRequest request{strings, {1, 2, 3, 4}};
  for (auto i = static_cast<std::size_t>(st.range(0)); i < 4; ++i) request.colour[i] = 0;
  tyld::search::ConfirmStringSearch(request, state);
  std::size_t runs = 0;
  for (auto _ : st) {
    tyld::search::StringMatcher matcher(state);
    auto row = rowStarts.begin();
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, text.size() - at);
      const auto rowEnd = std::lower_bound(row, rowStarts.end(), static_cast<std::int64_t>(at + n));
      matcher.Feed(static_cast<std::int64_t>(at), std::span(text).subspan(at, n), std::span(row, rowEnd));
      row = rowEnd;
    }
    runs = matcher.Finish().size();
  }
  st.counters["runs"] = static_cast<double>(runs);
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

const std::vector<std::uint8_t>& AsciiText() {
  static const auto text = MakeText(kText, 10);
  return text;
}

// Strings of everyday length over ASCII text lines.
void BM_StringMatcherAscii100MB(benchmark::State& st) {
  static const auto rows = RowStartsOf(AsciiText());
  StreamStrings(st, AsciiText(), rows, {"abc", "zz z", "print", "ZQ~#"});
}
BENCHMARK(BM_StringMatcherAscii100MB)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// The four strings of BM_StringSearch100MB on the same text: "q" alone hits every 34
// bytes (2.9 million hits), so this measures the cost per hit.
void BM_StringMatcherManyHits100MB(benchmark::State& st) {
  static const auto rows = RowStartsOf(AsciiText());
  StreamStrings(st, AsciiText(), rows, {"abc", "q", "zz z", "ZQ~#"});
}
BENCHMARK(BM_StringMatcherManyHits100MB)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Words of everyday length over Japanese text: "ます", "東京", "データ", "検索".
void BM_StringMatcherJapanese100MB(benchmark::State& st) {
  static std::vector<std::int64_t> rows;
  static const auto text = MakeJapaneseText(kText, rows);
  StreamStrings(st, text, rows, {"\x82\xdc\x82\xb7", "\x93\x8c\x8b\x9e", "\x83\x66\x81\x5b\x83\x5e", "\x8c\x9f\x8d\xf5"});
}
BENCHMARK(BM_StringMatcherJapanese100MB)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole-text search over the same Japanese text, for comparison.
void BM_StringSearchJapanese100MB(benchmark::State& st) {
  std::vector<std::int64_t> rows;
  const auto text = MakeJapaneseText(kText, rows);
  const std::vector<std::int32_t> rowStarts(rows.begin(), rows.end());
  std::vector<std::uint8_t> marks(text.size());
  tyld::search::StringSearchState state;
  tyld::search::ConfirmStringSearch(
      {{"\x82\xdc\x82\xb7", "\x93\x8c\x8b\x9e", "\x83\x66\x81\x5b\x83\x5e", "\x8c\x9f\x8d\xf5"}, {1, 2, 3, 4}}, state);
  for (auto _ : st) {
    tyld::search::MatchStrings(text, marks, state, rowStarts);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}
BENCHMARK(BM_StringSearchJapanese100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// `tyld_search_bench --write-data FILE` writes the 1 GiB data to FILE and exits, so that
// other tools (grep -c -F) can be timed on the very same bytes and pattern.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-data") == 0) {
    const auto& data = Gib();
    std::FILE* f = std::fopen(argv[2], "wb");
    const bool ok = f != nullptr && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (f != nullptr && std::fclose(f) != 0) return 1;
    return ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
