#include "document/document_buffer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../support/temp_dir.h"

namespace tyld::document {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class DocumentBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::MakeTemporaryDirectory("tyld-doc-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    doc_.Clear();  // Windows removes no folder while a file in it is open
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static Bytes Contents(const DocumentBuffer& doc) { return doc.ReadRange(0, doc.Length()); }
  static Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 % 253 + 1);
    return b;
  }

  fs::path dir_;
  DocumentBuffer doc_;
};

// Held in memory or read from the file through the block cache, the data reads the same:
// across blocks, up to the end and cut there; a final 0x00 reads 0x1A.
TEST_F(DocumentBufferTest, ReadsAcrossBlocksAndAtTheEnd) {
  const Offset block = FileSource::kBlockBytes;
  Bytes file = Pattern(static_cast<std::size_t>(3 * block + 17));
  file.back() = 0x00;
  const std::string path = Write("p.bin", file);
  Bytes shown = file;
  shown.back() = 0x1A;
  for (const Offset inMemoryBelow : {Offset{8} << 20, Offset{0}}) {
    SCOPED_TRACE(inMemoryBelow);
    doc_.InMemoryBelow = inMemoryBelow;
    QSignalSpy loaded(&doc_, &DocumentBuffer::Loaded);
    doc_.LoadDataFile(path);
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_EQ(doc_.Length(), static_cast<Offset>(file.size()));
    EXPECT_EQ(doc_.LoadedIdentity() != nullptr, inMemoryBelow == 0);
    EXPECT_EQ(doc_.ShownNulAt(), doc_.Length() - 1);
    const struct {
      Offset offset, count, got;
    } reads[] = {
        {0, 10, 10},
        {block - 3, 6, 6},                 // across one block boundary
        {block - 1, 2 * block + 2, 2 * block + 2},  // across two, straight from the file
        {3 * block + 10, 100, 7},          // cut at the end
        {doc_.Length(), 5, 0},             // at the end: nothing
        {doc_.Length() + 100, 5, 0},
    };
    for (const auto& r : reads) {
      Bytes out(static_cast<std::size_t>(r.count), 0xEE);
      ASSERT_EQ(doc_.Read(r.offset, out), r.got) << r.offset;
      const auto from = shown.begin() + std::min<Offset>(r.offset, static_cast<Offset>(shown.size()));
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + r.got, from)) << r.offset;
    }
    Bytes out(4);
    EXPECT_EQ(doc_.Read(-1, out), -1);
    EXPECT_EQ(Contents(doc_), shown);
    const std::span<const std::uint8_t> whole = doc_.Contiguous(doc_.Length());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), shown.begin(), shown.end()));
  }
}

// A file another program changes while it is open never crashes a reader and never reads
// as bytes it does not have: cut short, the lost part reads nothing (and the one-block copy
// cannot be had); grown, the data keeps its loaded length; replaced or removed, the open
// file reads on as it was.
TEST_F(DocumentBufferTest, AFileChangedWhileOpenReadsWhatItHas) {
  const Offset size = 5 * FileSource::kBlockBytes;
  const Bytes file = Pattern(static_cast<std::size_t>(size));
  doc_.InMemoryBelow = 0;
  enum class Change { Shrink, Grow, Replace, Remove };
  for (const Change change : {Change::Shrink, Change::Grow, Change::Replace, Change::Remove}) {
    SCOPED_TRACE(static_cast<int>(change));
    const std::string path = Write("c.bin", file);
    doc_.LoadDataFile(path);
    ASSERT_EQ(doc_.Length(), size);
    Bytes first(100);
    ASSERT_EQ(doc_.Read(0, first), 100);  // its block is cached now
    const Offset middle = 2 * FileSource::kBlockBytes + 10;  // a block not read yet
    switch (change) {
      case Change::Shrink: fs::resize_file(path, 1000); break;
      case Change::Grow: fs::resize_file(path, static_cast<std::uintmax_t>(size * 2)); break;
      case Change::Replace: {
        std::error_code ec;
        fs::rename(Write("new.bin", Bytes(10, 'n')), path, ec);
#ifdef _WIN32
        // Windows may refuse to rename over a file that is open, however it is shared.
        if (ec) continue;
#endif
        ASSERT_FALSE(ec) << ec.message();
        break;
      }
      case Change::Remove: fs::remove(path); break;
    }
    EXPECT_EQ(doc_.Length(), size);
    Bytes tail(64);
    const Offset got = doc_.Read(middle, tail);
    if (change == Change::Shrink) {
      EXPECT_EQ(got, 0);
      EXPECT_TRUE(doc_.Contiguous(size).empty());
      Bytes start(500);
      EXPECT_EQ(doc_.Read(500, start), 500);  // what it still has reads as before
    } else {
      EXPECT_EQ(got, 64);
      EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.begin() + middle));
      EXPECT_EQ(doc_.Contiguous(size).size(), static_cast<std::size_t>(size));
    }
  }
}

// A sparse file far past any 32-bit size opens at once and reads at its end.
TEST_F(DocumentBufferTest, AFiveGibibyteFileReadsAtItsEnd) {
  const Offset size = Offset{5} << 30;
  const std::string path = Write("sparse.bin", {});
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(size - 4);
    f.write("end!", 4);
  }
  doc_.LoadDataFile(path);
  ASSERT_EQ(doc_.Length(), size);
  Bytes tail(8);
  ASSERT_EQ(doc_.Read(size - 8, tail), 8);
  EXPECT_EQ(tail, (Bytes{0, 0, 0, 0, 'e', 'n', 'd', '!'}));
  ASSERT_TRUE(doc_.WriteBytes(std::vector<ByteWrite>{{size - 1, '?'}}));
  ASSERT_EQ(doc_.Read(size - 8, tail), 8);
  EXPECT_EQ(tail.back(), '?');
  EXPECT_EQ(doc_.Overlay().size(), 1u);
}

// A sparse file's holes read 0 and are known as such, but an edit inside one and the final
// byte shown as 0x1A are not; a snapshot keeps the data as it was when taken.
TEST_F(DocumentBufferTest, HolesAreKnownAndSnapshotsKeepTheirData) {
  const Offset size = Offset{1} << 30;
  const std::string path = Write("holes.bin", Bytes(4096, 'a'));
  fs::resize_file(path, size);
  doc_.LoadDataFile(path);
  ASSERT_EQ(doc_.Length(), size);
  EXPECT_EQ(doc_.NextData(10), 10);
  // The system may know the hole (most do) or not: either way nothing before the answer
  // reads other than 0, and the final 0x00 (shown 0x1A) is never skipped.
  const Offset inHole = Offset{1} << 20;
  const Offset next = doc_.NextData(inHole);
  EXPECT_GE(next, inHole);
  EXPECT_LE(next, size - 1);
  ASSERT_TRUE(doc_.WriteBytes(std::vector<ByteWrite>{{inHole + 5, 'x'}}));
  EXPECT_LE(doc_.NextData(inHole), inHole + 5);
  EXPECT_EQ(doc_.NextData(size), size);

  const DocumentBuffer::Snapshot before = doc_.TakeSnapshot();
  ASSERT_TRUE(doc_.WriteBytes(std::vector<ByteWrite>{{inHole + 6, 'y'}}));
  Bytes got(3);
  ASSERT_EQ(before.Read(inHole + 5, got), 3);
  EXPECT_EQ(got, (Bytes{'x', 0, 0}));
  ASSERT_EQ(before.Read(size - 1, std::span(got).first(1)), 1);
  EXPECT_EQ(got[0], 0x1A);
  doc_.Clear();  // the snapshot still reads its file
  ASSERT_EQ(before.Read(0, got), 3);
  EXPECT_EQ(got, (Bytes{'a', 'a', 'a'}));
  EXPECT_LE(before.NextData(inHole), inHole + 5);
}

// Whatever cannot be read loads as empty data under the path's names.
TEST_F(DocumentBufferTest, UnreadablePathsLoadAsEmptyData) {
  fs::create_directory(dir_ / "sub.d");
  struct Case {
    std::string path, name, ext;
  } cases[] = {
      {(dir_ / "missing.txt").string(), "missing.txt", ".txt"},
      {(dir_ / "sub.d").string(), "sub.d", ".d"},
      {"/dev/null", "null", ""},
      {Write("empty.bin", {}), "empty.bin", ".bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    doc_.LoadDataFile(Write("prev.txt", Bytes{'a', 'b'}));
    doc_.LoadDataFile(c.path);
    EXPECT_EQ(doc_.Length(), 0);
    EXPECT_EQ(doc_.Name(), c.name);
    EXPECT_EQ(doc_.Ext(), c.ext);
    EXPECT_EQ(doc_.DisplayName(), c.name);
    EXPECT_EQ(doc_.Path(), c.path);
    EXPECT_EQ(doc_.FullPath(), c.path);
    Bytes out(4);
    EXPECT_EQ(doc_.Read(0, out), 0);
  }
}

// The start-up print name belongs to the start-up file; any other file prints its own name.
TEST_F(DocumentBufferTest, PrintedNameFollowsTheLoadedFile) {
  const std::string first = Write("first.txt", Bytes{'a'});
  const std::string second = Write("second.txt", Bytes{'b'});
  const struct {
    int startMode;
    std::string loaded, printed;
  } cases[] = {
      {1, first, "PF name"},
      {2, first, "PF name"},
      {1, second, "second.txt"},
      {0, first, "first.txt"},
  };
  for (const auto& c : cases) {
    StartupState start;
    start.StartMode = c.startMode;
    start.DfPath = first;
    start.PrintName = "PF name";
    doc_.LoadDataFile(c.loaded);
    EXPECT_EQ(PrintedName(start, doc_), c.printed) << c.loaded;
  }
}

TEST_F(DocumentBufferTest, NamesComeFromTheLastComponent) {
  struct Case {
    std::string path, name, ext;
  } cases[] = {
      {"C:\\d\\archive.tar.gz", "archive.tar.gz", ".gz"},
      {"/tmp/x.y/README", "README", ""},
      {"/tmp/mixed\\dir/データ.eml", "データ.eml", ".eml"},
      {"name.", "name.", "."},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    doc_.LoadDataFile(c.path);
    EXPECT_EQ(doc_.Name(), c.name) << c.path;
    EXPECT_EQ(doc_.Ext(), c.ext) << c.path;
  }
}

// Pasted data is held in memory; an append takes the data as it reads, edits included,
// from a file read on demand as from memory.
TEST_F(DocumentBufferTest, PasteReplacesThenAppends) {
  const std::string loaded = Write("a.txt", Bytes{'z'});
  doc_.LoadDataFile(loaded);
  ASSERT_EQ(doc_.Paste("abc", false, "/work"), BufferError::None);
  EXPECT_EQ(Contents(doc_), (Bytes{'a', 'b', 'c', '\r', '\n'}));
  ASSERT_EQ(doc_.Paste(std::string_view("abc\0junk", 8), true, "/work"), BufferError::None);
  EXPECT_EQ(Contents(doc_), (Bytes{'a', 'b', 'c', '\r', '\n', '\r', '\n', '\r', '\n', 'a', 'b', 'c', '\r', '\n'}));
  EXPECT_EQ(doc_.Name(), "ﾍﾟｰｽﾄﾃﾞｰﾀ");
  EXPECT_EQ(doc_.DisplayName(), "ﾍﾟｰｽﾄﾃﾞｰﾀ");
  EXPECT_EQ(doc_.Ext(), "");
  EXPECT_EQ(doc_.Path(), "/work/ﾍﾟｰｽﾄﾃﾞｰﾀ");
  EXPECT_EQ(doc_.FullPath(), loaded);

  doc_.InMemoryBelow = 0;
  doc_.LoadDataFile(Write("b.txt", Bytes(70000, 'q')));
  ASSERT_TRUE(doc_.WriteBytes(std::vector<ByteWrite>{{69999, 'Q'}}));
  ASSERT_EQ(doc_.Paste("xyz", true, "/w/"), BufferError::None);
  Bytes expected(70000, 'q');
  expected.back() = 'Q';
  for (char ch : std::string("\r\n\r\nxyz\r\n")) expected.push_back(static_cast<std::uint8_t>(ch));
  EXPECT_EQ(Contents(doc_), expected);
  EXPECT_TRUE(doc_.Modified());
  EXPECT_EQ(doc_.LoadedIdentity(), nullptr);
}

TEST_F(DocumentBufferTest, PasteAsksOnlyOverTextData) {
  EXPECT_FALSE(doc_.PasteAsksToAppend(true));  // nothing loaded
  doc_.LoadDataFile(Write("a.txt", Bytes{'a'}));
  EXPECT_FALSE(doc_.PasteAsksToAppend(false));
  EXPECT_TRUE(doc_.PasteAsksToAppend(true));
}

TEST_F(DocumentBufferTest, ClearForgetsDataAndNames) {
  doc_.LoadDataFile(Write("a.txt", Bytes{'a', 0}));
  doc_.Clear();
  EXPECT_EQ(doc_.Length(), 0);
  EXPECT_TRUE(doc_.Name().empty());
  EXPECT_TRUE(doc_.FullPath().empty());
  EXPECT_EQ(doc_.ShownNulAt(), -1);
  EXPECT_FALSE(doc_.PasteAsksToAppend(true));
}

// Held by a row build, the load is cancelled; data with edits never is.
TEST_F(DocumentBufferTest, CancelWhileHeldDropsTheLoadButNeverEdits) {
  const std::string path = Write("held.bin", Pattern(5000));
  EXPECT_FALSE(doc_.CancelLoad());  // nothing holds the data
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "as loaded");
    doc_.LoadDataFile(path);
    if (edited) {
      ASSERT_TRUE(doc_.WriteBytes(std::vector<ByteWrite>{{0, 0x55}}));
    }
    doc_.Hold(true);
    EXPECT_FALSE(doc_.WriteBytes(std::vector<ByteWrite>{{1, 0x55}}));  // the holder reads
    QSignalSpy replace(&doc_, &DocumentBuffer::AboutToReplace);
    QSignalSpy loaded(&doc_, &DocumentBuffer::Loaded);
    EXPECT_EQ(doc_.CancelLoad(), !edited);
    EXPECT_EQ(doc_.Length(), edited ? 5000 : 0);
    EXPECT_EQ(doc_.Name().empty(), !edited);
    EXPECT_EQ(replace.count(), edited ? 0 : 1);
    EXPECT_EQ(loaded.count(), edited ? 0 : 1);
    doc_.Hold(false);
  }
}

// An edit says which bytes it changed; undo and redo say the same range.
TEST_F(DocumentBufferTest, ChangedCarriesTheRange) {
  doc_.LoadDataFile(Write("r.bin", Pattern(100)));
  QSignalSpy changed(&doc_, &DocumentBuffer::Changed);
  ASSERT_TRUE(doc_.WriteBytes(std::vector<ByteWrite>{{40, 0}, {7, 0}, {12, 0}}));
  ASSERT_TRUE(doc_.Undo());
  ASSERT_TRUE(doc_.Redo());
  ASSERT_EQ(changed.count(), 3);
  for (const QList<QVariant>& args : changed) {
    EXPECT_EQ(args[0].toLongLong(), 7);
    EXPECT_EQ(args[1].toLongLong(), 41);
  }
}

}  // namespace
}  // namespace tyld::document
