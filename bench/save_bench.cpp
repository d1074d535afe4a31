// Saving a one-byte edit of a 4 GiB file (sparse, in the temporary folder): the
// overwrite-save writes the byte in place and flushes it. For scale, a save-as of 256 MiB,
// which copies every byte block by block and flushes the copy.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/document_buffer.h"
#include "platform/message_box.h"
#include "tools/save_data.h"

namespace {

namespace fs = std::filesystem;

// A sparse file of `size` bytes with a few bytes at its start; removed with the object.
struct SparseFile {
  explicit SparseFile(std::int64_t size, const std::string& name) : path(fs::temp_directory_path() / name) {
    std::ofstream(path, std::ios::binary) << "a few bytes at the start";
    fs::resize_file(path, static_cast<std::uintmax_t>(size));
  }
  ~SparseFile() { fs::remove(path); }
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;
  fs::path path;
};

void OverwriteOneByte4GiB(benchmark::State& state) {
  const SparseFile file(std::int64_t{4} << 30, "tyld-save-bench-4g.bin");
  tyld::document::DocumentBuffer doc;
  doc.LoadDataFile(file.path.string());
  tyld::platform::ScopedMessageBoxRecorder yes(tyld::platform::Answer::Yes);
  std::uint8_t value = 0;
  for (auto _ : state) {
    const tyld::document::ByteWrite edit{std::int64_t{3} << 30, ++value};
    doc.WriteBytes({&edit, 1});
    if (!tyld::tools::SaveOverwrite(nullptr, doc)) state.SkipWithError("the save failed");
  }
}
BENCHMARK(OverwriteOneByte4GiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void SaveAsCopy256MiB(benchmark::State& state) {
  const SparseFile file(std::int64_t{256} << 20, "tyld-save-bench-256m.bin");
  const fs::path copy = fs::temp_directory_path() / "tyld-save-bench-copy.bin";
  tyld::document::DocumentBuffer doc;
  doc.LoadDataFile(file.path.string());
  tyld::platform::ScopedMessageBoxRecorder yes(tyld::platform::Answer::Yes);
  for (auto _ : state) {
    if (!tyld::tools::WriteData(nullptr, doc, QString::fromStdString(copy.string())))
      state.SkipWithError("the save failed");
  }
  fs::remove(copy);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * doc.Length());
}
BENCHMARK(SaveAsCopy256MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
