// Every text of the generated corpus (tests/platform/make_encoding_corpus.py) in every
// encoding: detected right, and converted to what Python decodes it to, shown through
// code page 932.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/encoding_detection.h"
#include "platform/text_decoder.h"

namespace tp = tyld::platform;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct CorpusFile {
  std::string file, encoding, sizeClass, expected;
  std::size_t bomSize = 0;
};

std::vector<CorpusFile> Manifest() {
  std::ifstream in(std::string(TYLD_ENCODING_CORPUS) + "/manifest.tsv");
  std::vector<CorpusFile> files;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    CorpusFile f;
    fields >> f.file >> f.encoding >> f.bomSize >> f.sizeClass >> f.expected;
    files.push_back(f);
  }
  return files;
}

}  // namespace

TEST(EncodingCorpus, DetectedAndConvertedLikePython) {
  const auto files = Manifest();
  ASSERT_GT(files.size(), 100u);
  for (const CorpusFile& f : files) {
    SCOPED_TRACE(f.file);
    const std::string bytes = ReadFile(std::string(TYLD_ENCODING_CORPUS) + "/" + f.file);
    const auto doc = AsBytes(bytes);
    const auto detected =
        tp::DetectEncoding(doc.first(std::min(doc.size(), tp::kDetectionBytes)), doc.size() <= tp::kDetectionBytes);
    const auto want = tp::EncodingFromName(f.encoding);
    ASSERT_TRUE(want);
    // Every text here, the ten-character lines included, holds enough to decide; what
    // cannot be decided is in the detection's own tests.
    EXPECT_EQ(tp::EncodingName(detected.encoding), f.encoding);
    EXPECT_EQ(detected.bomSize, f.bomSize);

    // Converted in uneven pieces, so characters and escapes are cut everywhere.
    tp::TextDecoder decoder(*want);
    std::string shown;
    const std::size_t pieces[] = {1, 3, 4093};
    std::size_t at = f.bomSize;
    for (std::size_t k = 0; at < doc.size(); ++k) {
      const std::size_t n = std::min(pieces[k % 3], doc.size() - at);
      decoder.Append(shown, doc.subspan(at, n));
      at += n;
    }
    decoder.Finish(shown);
    const std::string expected =
        tyld::platform::codepage::FromUtf8(ReadFile(std::string(TYLD_ENCODING_CORPUS) + "/" + f.expected));
    EXPECT_TRUE(shown == expected) << "first difference at byte "
                                   << std::distance(shown.begin(), std::mismatch(shown.begin(), shown.end(),
                                                                                 expected.begin(), expected.end())
                                                                       .first);
  }
}
