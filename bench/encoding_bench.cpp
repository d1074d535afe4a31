// Conversion of a 16 MB EUC-JP text in 1 MB pieces to the displayed Shift-JIS, beside
// iconv converting the same bytes to UTF-8 (the peer the viewer is compared with), and
// detection over its first bytes, which must cost nothing beside either.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

#include "platform/encoding_detection.h"
#include "platform/text_decoder.h"

namespace {

namespace tp = tyld::platform;

// Lines of ASCII, hiragana, kanji and half-width katakana, as EUC-JP.
const std::string& EucText() {
  static const std::string text = [] {
    std::string t;
    unsigned k = 0;
    while (t.size() < (std::size_t{16} << 20)) {
      t += "line ";
      for (int i = 0; i < 30; ++i, ++k) {
        if (k % 3 == 0) {
          t += static_cast<char>(0xA4);
          t += static_cast<char>(0xA2 + k % 80);
        } else if (k % 3 == 1) {
          t += static_cast<char>(0xB0 + k % 30);  // rows of full level-1 kanji
          t += static_cast<char>(0xA1 + k % 90);
        } else if (k % 7 == 2) {
          t += static_cast<char>(0x8E);
          t += static_cast<char>(0xB1 + k % 40);
        } else {
          t += "ab";
        }
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void BM_DecodeEucInPieces(benchmark::State& state) {
  const auto text = Bytes(EucText());
  constexpr std::size_t kPiece = 1 << 20;
  std::string out;
  for (auto _ : state) {
    tp::TextDecoder decoder(tp::TextEncoding::EucJp);
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      out.clear();
      decoder.Append(out, text.subspan(at, std::min(kPiece, text.size() - at)));
      benchmark::DoNotOptimize(out.data());
    }
    decoder.Finish(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeEucInPieces)->Unit(benchmark::kMillisecond);

void BM_IconvEucToUtf8(benchmark::State& state) {
  const std::string& text = EucText();
  std::string out(text.size() * 2, '\0');
  for (auto _ : state) {
    iconv_t cd = iconv_open("UTF-8", "EUC-JP");
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) state.SkipWithError("iconv refused the text");
    iconv_close(cd);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvEucToUtf8)->Unit(benchmark::kMillisecond);

void BM_DetectEuc(benchmark::State& state) {
  const auto head = Bytes(EucText()).first(tp::kDetectionBytes);
  for (auto _ : state) benchmark::DoNotOptimize(tp::DetectEncoding(head, false));
}
BENCHMARK(BM_DetectEuc)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
