// Saving the data when writing fails or the process dies: the target is always either the
// old file or the new one, never a mixture or a stump.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

#include <QFileInfo>
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include "document/document_buffer.h"
#include "tools/byte_editor_window.h"
#include "tools/dialog_support.h"
#include "tools/save_data.h"
#include "platform/message_box.h"
#include "platform/positioned_file.h"
#include "../support/links.h"

namespace tyld::tools {
namespace {

using platform::ScopedMessageBoxRecorder;

QByteArray Pattern(std::size_t n, int seed) {
  QByteArray b(static_cast<qsizetype>(n), '\0');
  for (std::size_t i = 0; i < n; ++i) b[static_cast<qsizetype>(i)] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed)) >> 3);
  return b;
}

void Fill(document::DocumentBuffer& doc, const QByteArray& bytes) {
  doc.LoadBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())}, "");
}

QByteArray Contents(const document::DocumentBuffer& doc) {
  const std::vector<std::uint8_t> d = doc.ReadRange(0, doc.Length());
  return {reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size())};
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A final 0x00 is shown as 0x1A; the byte written for it depends on whether the user wrote
// that byte in the byte editor, not on the value it ends with.
TEST(SaveData, TheFinalByteIsSavedAsEditedAndAsLoadedOtherwise) {
  QTemporaryDir dir;
  const QString original = dir.filePath("ends-in-nul.dat");
  ASSERT_TRUE(WriteAll(original, QByteArray("abc\x00", 4)));
  const struct {
    std::vector<const char*> edits;  // values typed for the final byte, one write each
    int undos;                       // then undone this many times
    int redos;                       // and redone this many
    char saved;
  } cases[] = {{{}, 0, 0, '\x00'},         {{"1B"}, 0, 0, '\x1B'},       {{"1A"}, 0, 0, '\x1A'},
               {{"1B", "1A"}, 0, 0, '\x1A'}, {{"1B"}, 1, 0, '\x00'},       {{"1A"}, 1, 0, '\x00'},
               {{"1B", "1A"}, 1, 0, '\x1B'}, {{"1B", "1A"}, 2, 0, '\x00'}, {{"1A"}, 1, 1, '\x1A'}};
  document::DocumentBuffer doc;
  document::Offset start = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.edits.size() == 0 ? "unedited" : c.edits.back()) << " undos " << c.undos
                                    << " redos " << c.redos);
    doc.LoadDataFile(original.toStdString());
    ASSERT_EQ(doc.ReadRange(3, 1).at(0), 0x1A);  // shown and printed as 0x1A
    auto* editor = new ByteEditorWindow(doc, start);
    editor->findChild<QLineEdit*>("address")->setText(QStringLiteral("3"));
    editor->EnterAddress();
    for (const char* value : c.edits) {
      editor->findChild<QLineEdit*>("newByte0")->setText(QString::fromLatin1(value));
      editor->findChild<QLineEdit*>("newByte1")->setText(QStringLiteral("ff"));  // outside the data
      editor->WriteValues();
    }
    delete editor;
    for (int k = 0; k < c.undos; ++k) ASSERT_TRUE(doc.Undo());
    for (int k = 0; k < c.redos; ++k) ASSERT_TRUE(doc.Redo());
    ScopedMessageBoxRecorder boxes;
    ASSERT_TRUE(WriteData(nullptr, doc, dir.filePath("copy.dat")));
    EXPECT_EQ(ReadAll(dir.filePath("copy.dat")), QByteArray("abc", 3) + c.saved);
  }
  // Writing other bytes leaves the final one as loaded.
  doc.LoadDataFile(original.toStdString());
  const document::ByteWrite other{2, 'C'};
  ASSERT_TRUE(doc.WriteBytes({&other, 1}));
  ScopedMessageBoxRecorder boxes;
  ASSERT_TRUE(WriteData(nullptr, doc, dir.filePath("other.dat")));
  EXPECT_EQ(ReadAll(dir.filePath("other.dat")), QByteArray("abC\x00", 4));
}

// Save-as asks before creating a file (a mistyped name), not before replacing one: the
// file dialog has asked that already.
TEST(SaveData, SaveAsAsksBeforeCreatingAFile) {
  QTemporaryDir dir;
  document::DocumentBuffer doc;
  ASSERT_TRUE(WriteAll(dir.filePath("loaded.dat"), "data"));
  doc.LoadDataFile(dir.filePath("loaded.dat").toStdString());
  const QString created = QDir(dir.path()).filePath("new.dat");
  const QString existing = QDir(dir.path()).filePath("old.dat");
  ASSERT_TRUE(WriteAll(existing, "old"));
  const QString question = QStringLiteral("ファイル %1 は存在しません。\n作成しますか？");
  ScopedMessageBoxRecorder boxes(platform::Answer::No);
  {
    ScopedSaveFileAnswer answer(created);
    EXPECT_FALSE(SaveAs(nullptr, doc));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, question.arg(created));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(boxes.Calls()[0].buttons, platform::Buttons::YesNo);
    EXPECT_FALSE(QFile::exists(created));
    boxes.SetAnswer(platform::Answer::Yes);
    EXPECT_TRUE(SaveAs(nullptr, doc));
    EXPECT_EQ(ReadAll(created), QByteArray("data"));
  }
  ScopedSaveFileAnswer answer(existing);
  const std::size_t before = boxes.Calls().size();
  EXPECT_TRUE(SaveAs(nullptr, doc));
  ASSERT_EQ(boxes.Calls().size(), before + 1);  // only "written"
  EXPECT_EQ(boxes.Calls().back().text, QStringLiteral("ファイル %1 に書込みました").arg(existing));
  EXPECT_EQ(ReadAll(existing), QByteArray("data"));
}

TEST(SaveData, AFailedWriteKeepsTheOldFileAndTheDataAndSaysWhy) {
  QTemporaryDir dir;
  const QString target = dir.filePath("old.dat");
  ASSERT_TRUE(WriteAll(target, "old content"));
  document::DocumentBuffer doc;
  const QByteArray bytes = Pattern(256 * 1024, 1);
  Fill(doc, bytes);

  ScopedMessageBoxRecorder boxes;
#ifdef _WIN32
  // Windows has no file size limit: the disk fills up after 64 KiB.
  std::size_t room = 64 * 1024;
  const platform::ChunkWriter filling = [&](int fd, const std::uint8_t* p, std::size_t size) -> long {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const long n = ::_write(fd, p, static_cast<unsigned>(std::min(size, room)));
    if (n > 0) room -= static_cast<std::size_t>(n);
    return n;
  };
  const bool written = WriteData(nullptr, doc, target, filling);
#else
  // A file size limit makes the write fail part-way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteData(nullptr, doc, target);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
#endif

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadAll(target), QByteArray("old content"));
  EXPECT_EQ(Contents(doc), bytes);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_TRUE(boxes.Calls()[0].text.startsWith(QStringLiteral("ファイル %1 の書込み中にエラーが発生しました。\n").arg(target)))
      << boxes.Calls()[0].text.toStdString();
  EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("変更されていません")));

  // A path that cannot be created at all.
  EXPECT_FALSE(WriteData(nullptr, doc, dir.filePath("missing/dir/x.dat")));
  ASSERT_EQ(boxes.Calls().size(), 2u);
  EXPECT_TRUE(boxes.Calls()[1].text.startsWith(QStringLiteral("ファイルのオープンに失敗しました。\n")));
}

TEST(SaveData, EmptyDataTruncatesTheTargetAndReportsSuccess) {
  QTemporaryDir dir;
  const QString target = dir.filePath("t.dat");
  ASSERT_TRUE(WriteAll(target, "something"));
  document::DocumentBuffer doc;
  ScopedMessageBoxRecorder boxes;
  EXPECT_TRUE(WriteData(nullptr, doc, target));
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(QFile(target).size(), 0);
  ASSERT_EQ(boxes.Calls().size(), 1u);
  EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("ファイル %1 に書込みました").arg(target));
}

// Saves in a child process that is killed with SIGKILL at several points of the save: before
// its first byte, part-way and once every byte is written; the data held in memory or copied
// block by block from the file it is read from. The size is TYLD_KILL_SAVE_MB megabytes
// (default 32; 500 for the full check by hand).
TEST(SaveData, KillingTheProcessWhileSavingNeverDamagesTheTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "the saving child is forked with the document and kills itself with SIGKILL";
#else
  for (const bool onDemand : {false, true}) {
    SCOPED_TRACE(onDemand ? "read on demand" : "in memory");
    const char* env = std::getenv("TYLD_KILL_SAVE_MB");
    const std::size_t mb = env != nullptr && std::atoi(env) > 0 ? static_cast<std::size_t>(std::atoi(env)) : 32;
    QTemporaryDir dir;
    const QString target = dir.filePath("big.dat");
    const QByteArray oldBytes = Pattern(mb << 20, 3);
    const QByteArray newBytes = Pattern(mb << 20, 5);
    document::DocumentBuffer doc;
    if (onDemand) {
      ASSERT_TRUE(WriteAll(dir.filePath("source.dat"), newBytes));
      doc.InMemoryBelow = 0;
      doc.LoadDataFile(dir.filePath("source.dat").toStdString());
      ASSERT_TRUE(doc.ReadsFromFile());
    } else {
      Fill(doc, newBytes);
    }

    // The child kills itself once `killAt` bytes are written (before the first write for 0),
    // so each kill lands at its point of the save however fast the disk is.
    const std::uint64_t total = static_cast<std::uint64_t>(newBytes.size());
    auto startSave = [&](std::uint64_t killAt) {
      const pid_t pid = fork();
      if (pid == 0) {
        ScopedMessageBoxRecorder quiet;
        std::uint64_t written = 0;
        const platform::ChunkWriter writer = [&](int fd, const std::uint8_t* p, std::size_t size) -> long {
          if (written >= killAt) raise(SIGKILL);
          const long n = static_cast<long>(::write(fd, p, size));
          if (n > 0) written += static_cast<std::uint64_t>(n);
          if (written >= killAt) raise(SIGKILL);
          return n;
        };
        _exit(WriteData(nullptr, doc, target, writer) ? 0 : 1);
      }
      return pid;
    };

    // A whole save replaces the old content.
    ASSERT_TRUE(WriteAll(target, oldBytes));
    const pid_t whole = startSave(total + 1);
    ASSERT_GT(whole, 0);
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(ReadAll(target) == newBytes);

    int sawOld = 0, sawNew = 0;
    for (int tenth : {0, 1, 3, 5, 7, 9, 10}) {
      ASSERT_TRUE(WriteAll(target, oldBytes));
      const pid_t pid = startSave(total * static_cast<std::uint64_t>(tenth) / 10);
      ASSERT_GT(pid, 0);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at " << tenth << "/10";
      const QByteArray now = ReadAll(target);
      const bool isOld = now == oldBytes;
      const bool isNew = now == newBytes;
      EXPECT_TRUE(isOld || isNew) << "killed at " << tenth << "/10 of the bytes: target has " << now.size()
                                  << " bytes of neither content";
      // Until every byte is on disk the new file has not replaced the old one.
      EXPECT_TRUE(isOld) << "killed at " << tenth << "/10 of the bytes";
      sawOld += isOld;
      sawNew += isNew;
    }
    // A killed save leaves its temporary file; the next save of the target removes it.
    {
      ScopedMessageBoxRecorder quiet;
      ASSERT_TRUE(WriteData(nullptr, doc, target));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".tyld-save-"), QStringList());
    EXPECT_TRUE(ReadAll(target) == newBytes);
    std::printf("kill points: %d left the old file, %d the new one (save of %zu MB)\n", sawOld, sawNew, mb);
  }
#endif
}


const QString kReplacedSinceLoad = QStringLiteral(
    "ファイル %1 は読み込んだ後に削除されたか、別のファイルに置き換えられました。\n"
    "上書き保存はできません。名前を付けて保存してください。");
const QString kNotLoaded = QStringLiteral(
    "ファイル %1 は読み込まれていないため、上書き保存できません。\nファイル %1 は変更されていません。");

#ifndef _WIN32
// Runs `body` in a child process that has become `uid` (root only); true when it returned true.
bool RunAs(uid_t uid, const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(127);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

bool MakeSymbolicLink(const QString& target, const QString& link) {
  return testing_support::MakeSymbolicLink(target.toStdU16String(), link.toStdU16String());
}

// The overwrite-save writes the file that was loaded (reached directly or through a link),
// again after a save that replaced it; once the name leads to another file or to none it
// writes nothing, says why, and the data stays unsaved.
TEST(SaveData, OverwriteSaveWritesOnlyTheFileThatWasLoaded) {
  enum class Change { None, SavedBefore, RenamedOver, Removed, LinkToOtherFile, LoadedThroughLink };
  const struct {
    const char* name;
    Change change;
    bool saves;
  } cases[] = {
      {"unchanged", Change::None, true},
      {"saved once before", Change::SavedBefore, true},
      {"loaded through a link", Change::LoadedThroughLink, true},
      {"another file renamed over it", Change::RenamedOver, false},
      {"removed", Change::Removed, false},
      {"made a link to another file", Change::LinkToOtherFile, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = dir.filePath("data.dat");
    const QString other = dir.filePath("other.dat");
    ASSERT_TRUE(WriteAll(file, "loaded"));
    ASSERT_TRUE(WriteAll(other, "other"));
    QString opened = file;
    if (c.change == Change::LoadedThroughLink) {
      opened = dir.filePath("link.dat");
      if (!MakeSymbolicLink(file, opened)) {
        std::printf("skipped \"%s\": %s\n", c.name, testing_support::kNoSymbolicLinks);
        continue;
      }
    }
    document::DocumentBuffer doc;
    doc.LoadDataFile(opened.toStdString());
    ASSERT_TRUE(doc.HasDataToSave());
    const document::ByteWrite edit{0, 'L'};
    ScopedMessageBoxRecorder boxes(platform::Answer::Yes);
    if (c.change == Change::SavedBefore) {
      ASSERT_TRUE(doc.WriteBytes({&edit, 1}));
      ASSERT_TRUE(SaveOverwrite(nullptr, doc));  // the name now leads to the new file
    }
    const document::ByteWrite edit2{1, 'O'};
    ASSERT_TRUE(doc.WriteBytes({&edit2, 1}));
    if (c.change == Change::RenamedOver) {
      ASSERT_TRUE(WriteAll(dir.filePath("swap"), "swapped"));
      std::filesystem::rename(dir.filePath("swap").toStdU16String(), file.toStdU16String());
    }
    if (c.change == Change::Removed || c.change == Change::LinkToOtherFile) { ASSERT_TRUE(QFile::remove(file)); }
    if (c.change == Change::LinkToOtherFile && !MakeSymbolicLink(other, file)) {
      std::printf("skipped \"%s\": %s\n", c.name, testing_support::kNoSymbolicLinks);
      continue;
    }

    EXPECT_EQ(SaveOverwrite(nullptr, doc), c.saves);
    EXPECT_EQ(doc.Modified(), !c.saves);
    EXPECT_EQ(ReadAll(other), QByteArray("other"));
    if (c.saves) {
      EXPECT_EQ(ReadAll(file), c.change == Change::SavedBefore ? QByteArray("LOaded") : QByteArray("lOaded"));
      EXPECT_EQ(QFileInfo(opened).isSymLink(), c.change == Change::LoadedThroughLink);
    } else {
      EXPECT_EQ(boxes.Calls().back().text, kReplacedSinceLoad.arg(opened));
      EXPECT_EQ(ReadAll(file), c.change == Change::RenamedOver ? QByteArray("swapped")
                               : c.change == Change::Removed  ? QByteArray()
                                                              : QByteArray("other"));
      EXPECT_EQ(QFileInfo::exists(file), c.change != Change::Removed);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".tyld-save-").size(), 0);
  }
}

// A file that was not read leaves nothing to save: the overwrite-save refuses before any
// question and the file is as it was.
TEST(SaveData, AFileThatWasNotLoadedIsNeverWritten) {
  // (A file of any size is loaded now, so size alone never leaves it unloaded.)
  enum class Kind { CreatedAfterTheLoad, Pipe, Unreadable };
#ifdef _WIN32
  // A pipe and a file its owner may write but not read are POSIX's.
  const Kind kinds[] = {Kind::CreatedAfterTheLoad};
#else
  const bool root = geteuid() == 0;
  const Kind kinds[] = {Kind::CreatedAfterTheLoad, Kind::Pipe, Kind::Unreadable};
#endif
  for (const Kind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    QTemporaryDir dir;
    const QString file = dir.filePath("data.dat");
    const std::string path = file.toStdString();
#ifndef _WIN32
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    if (kind == Kind::Pipe) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }
    if (kind == Kind::Unreadable) {
      ASSERT_TRUE(WriteAll(file, "secret"));
      ASSERT_EQ(::chmod(path.c_str(), 0222), 0);  // writable, not readable
      if (root) { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); }
    }
#endif
    const auto attempt = [&] {
      document::DocumentBuffer doc;
      doc.LoadDataFile(path);
      if (kind == Kind::CreatedAfterTheLoad && !WriteAll(file, "someone else's")) return false;
      ScopedMessageBoxRecorder boxes(platform::Answer::Yes);
      const bool refused = !doc.HasDataToSave() && !SaveOverwrite(nullptr, doc) && !SaveAs(nullptr, doc);
      return refused && boxes.Calls().size() == 2u && boxes.Calls()[0].text == kNotLoaded.arg(file) &&
             boxes.Calls()[1].text == QStringLiteral("保存するデータがありません。");
    };
#ifdef _WIN32
    EXPECT_TRUE(attempt());
#else
    EXPECT_TRUE(kind == Kind::Unreadable && root ? RunAs(65534, attempt) : attempt());
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    if (kind == Kind::Pipe) { EXPECT_TRUE(S_ISFIFO(st.st_mode)); }
    if (kind == Kind::Unreadable) {
      ::chmod(path.c_str(), 0644);
      EXPECT_EQ(ReadAll(file), QByteArray("secret"));
    }
#endif
    if (kind == Kind::CreatedAfterTheLoad) { EXPECT_EQ(ReadAll(file), QByteArray("someone else's")); }
  }
}

// Two users share a sticky world-writable folder. The victim opens a file another user put
// there; that user swaps it for a link to the victim's private file; the victim's
// overwrite-save must not write the private file.
TEST(SaveData, ALinkPlantedInASharedFolderAfterLoadingIsNotFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "two POSIX users (setpriv, chown) and a sticky folder; "
                  "AtomicFile.APlannedFileChangedBeforeTheWriteIsNotWritten covers the swap on Windows";
#else
  if (geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
  if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is not installed";
  constexpr uid_t kVictim = 65534, kOther = 65533;
  QTemporaryDir base;
  const std::string root = base.path().toStdString();
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  const std::string shared = root + "/shared", home = root + "/victim";
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::chown(home.c_str(), kVictim, kVictim), 0);
  const std::string secret = home + "/secret", data = shared + "/data.dat";
  ASSERT_TRUE(WriteAll(QString::fromStdString(secret), "victim's secret"));
  ASSERT_EQ(::chown(secret.c_str(), kVictim, kVictim), 0);
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  ASSERT_TRUE(WriteAll(QString::fromStdString(data), "shared data"));
  ASSERT_EQ(::chown(data.c_str(), kOther, kOther), 0);
  ASSERT_EQ(::chmod(data.c_str(), 0666), 0);

  int loaded[2], swapped[2];
  ASSERT_EQ(pipe(loaded), 0);
  ASSERT_EQ(pipe(swapped), 0);
  const pid_t victim = fork();
  if (victim == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kVictim) != 0 || setuid(kVictim) != 0) _exit(127);
    document::DocumentBuffer doc;
    doc.LoadDataFile(data);
    char c = 'l';
    if (write(loaded[1], &c, 1) != 1 || read(swapped[0], &c, 1) != 1) _exit(126);
    ScopedMessageBoxRecorder boxes(platform::Answer::Yes);  // "上書き保存" → はい, no edit
    const bool saved = SaveOverwrite(nullptr, doc);
    const bool told = !boxes.Calls().empty() && boxes.Calls().back().text == kReplacedSinceLoad.arg(QString::fromStdString(data));
    _exit((saved ? 1 : 0) | (told ? 0 : 2));
  }
  ASSERT_GT(victim, 0);
  char c = 0;
  ASSERT_EQ(read(loaded[0], &c, 1), 1);
  const std::string swap = "setpriv --reuid=" + std::to_string(kOther) + " --regid=" + std::to_string(kOther) +
                           " --clear-groups ln -sfn '" + secret + "' '" + data + "'";
  EXPECT_EQ(std::system(swap.c_str()), 0);
  c = 's';
  ASSERT_EQ(write(swapped[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(victim, &status, 0), victim);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the save reported success";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the replaced-file message was not shown";
  EXPECT_LT(WEXITSTATUS(status), 126) << "the victim's process could not run";
  EXPECT_EQ(ReadAll(QString::fromStdString(secret)), QByteArray("victim's secret"));
  struct stat st {};
  ASSERT_EQ(::lstat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, kVictim);
  for (int fd : {loaded[0], loaded[1], swapped[0], swapped[1]}) close(fd);
#endif
}

}  // namespace
}  // namespace tyld::tools

namespace tyld::tools {
namespace {

QByteArray ReadAt(const QString& path, qint64 offset, qint64 count) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) return {};
  return f.read(count);
}

bool WriteAt(const QString& path, qint64 offset, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// The file's number on its volume: the inode, or Windows' file index.
std::uint64_t InodeOf(const QString& path) {
  platform::FileIdentity id;
  return platform::IdentityOf(path.toStdString(), id) ? id.inode : 0;
}

// A file read on demand: its bytes stay in the file.
void LoadOnDemand(document::DocumentBuffer& doc, const QString& path) {
  doc.InMemoryBelow = 0;
  doc.LoadDataFile(path.toStdString());
  ASSERT_TRUE(doc.ReadsFromFile());
}

QStringList Leftovers(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".tyld-save-");
}

// The overwrite-save of data read on demand: a file too big to copy, or one a copy cannot
// replace (a second name), gets only its edited bytes written in place after the in-place
// question; a small one is replaced by a copy. Either way the file then holds exactly the
// data, the edits count as saved, and an undo saved again gives the old byte back.
TEST(SaveData, OverwriteOfDataReadOnDemandWritesTheEditsInPlaceOrACopy) {
  const qint64 big = qint64{256} << 20;
  const struct {
    const char* name;
    qint64 size;
    bool hardLink;
    bool patched;  // written in place (same file) rather than replaced
  } cases[] = {
      {"small: replaced by a copy", 64 << 10, false, false},
      {"a second name: patched", 64 << 10, true, true},
      {"big (sparse): patched", big, false, true},
  };
  const QString question = QStringLiteral("ファイル %1 は直接書き換えます。\n書込みが中断されるとファイルが壊れます。\n保存しますか？");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir(QDir::tempPath() + "/tyld-patch-XXXXXX");
    const QString file = dir.filePath("data.bin");
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(c.size));
    }
    const QByteArray head = Pattern(100, 1);
    ASSERT_TRUE(WriteAt(file, 0, head));
    ASSERT_TRUE(WriteAt(file, c.size - 4, QByteArray("tai\0", 4)));  // a final 0x00, shown as 0x1A
    if (c.hardLink) { std::filesystem::create_hard_link(file.toStdU16String(), dir.filePath("second").toStdU16String()); }
    const std::uint64_t inode = InodeOf(file);

    document::DocumentBuffer doc;
    LoadOnDemand(doc, file);
    // A run of two bytes, a lone byte, the final byte written and taken back, then a last edit.
    const document::ByteWrite run[] = {{10, 'X'}, {11, 'Y'}, {c.size - 3, 'A'}, {c.size - 1, 0x55}};
    ASSERT_TRUE(doc.WriteBytes(run));
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.WriteBytes(std::span(run, 3)));
    const document::ByteWrite last{50, 'Z'};
    ASSERT_TRUE(doc.WriteBytes({&last, 1}));

    ScopedMessageBoxRecorder boxes(platform::Answer::Yes);
    ASSERT_TRUE(SaveOverwrite(nullptr, doc));
    EXPECT_EQ(boxes.Calls().size(), c.patched ? 3u : 2u);  // overwrite? (in place?) written
    if (c.patched) { EXPECT_EQ(boxes.Calls()[1].text, question.arg(file)); }
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(InodeOf(file) == inode, c.patched);
    QByteArray expectedHead = head;
    expectedHead[10] = 'X';
    expectedHead[11] = 'Y';
    expectedHead[50] = 'Z';
    EXPECT_EQ(QFileInfo(file).size(), c.size);
    EXPECT_EQ(ReadAt(file, 0, 100), expectedHead);
    EXPECT_EQ(ReadAt(file, 100, 4096), QByteArray(4096, '\0'));
    EXPECT_EQ(ReadAt(file, c.size - 4, 4), QByteArray("tAi\0", 4));
    if (c.hardLink) { EXPECT_EQ(ReadAt(dir.filePath("second"), 0, 100), expectedHead); }

    // The saved data is the state undo goes back from.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Modified());
    ASSERT_TRUE(SaveOverwrite(nullptr, doc));
    EXPECT_EQ(ReadAt(file, 50, 1), head.mid(50, 1));
    EXPECT_EQ(ReadAt(file, 10, 2), QByteArray("XY"));
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
  }
}

// A copy with キャンセル pressed part-way leaves the target exactly as it was and makes
// no file; nothing is said, the user asked for it. A rewrite in place (a target with a
// second name) cannot stop half-way without a mixture: it goes on to the end.
TEST(SaveData, ACancelledCopyLeavesTheTargetAsItWas) {
  QTemporaryDir dir;
  const QString source = dir.filePath("source.bin");
  const QByteArray bytes = Pattern(12 << 20, 7);
  ASSERT_TRUE(WriteAll(source, bytes));
  enum class Target { Existing, New, InPlace };
  for (const Target kind : {Target::Existing, Target::New, Target::InPlace}) {
    SCOPED_TRACE(static_cast<int>(kind));
    document::DocumentBuffer doc;
    LoadOnDemand(doc, source);
    const QString target = dir.filePath(QStringLiteral("target%1.bin").arg(static_cast<int>(kind)));
    if (kind != Target::New) { ASSERT_TRUE(WriteAll(target, "old content")); }
    const QString second = target + ".second";  // a replacement would part the names
    if (kind == Target::InPlace) {
      std::filesystem::create_hard_link(target.toStdU16String(), second.toStdU16String());
    }
    std::uint64_t written = 0;
    const platform::ChunkWriter cancelling = [&](int fd, const std::uint8_t* p, std::size_t size) -> long {
      const long n = static_cast<long>(::write(fd, p, size));
      written += static_cast<std::uint64_t>(std::max(n, 0L));
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(w)) progress->cancel();
      return n;
    };
    ScopedMessageBoxRecorder boxes(platform::Answer::Yes);
    const bool saved = WriteData(nullptr, doc, target, cancelling);
    EXPECT_GT(written, 0u);
    if (kind == Target::InPlace) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(ReadAll(second), bytes);
      EXPECT_EQ(boxes.Calls().size(), 2u);  // the in-place question, then "written"
    } else {
      EXPECT_FALSE(saved);
      EXPECT_LT(written, static_cast<std::uint64_t>(bytes.size()));
      EXPECT_TRUE(boxes.Calls().empty());
      EXPECT_EQ(QFile::exists(target), kind == Target::Existing);
      if (kind == Target::Existing) { EXPECT_EQ(ReadAll(target), QByteArray("old content")); }
    }
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
  }
}

// The data of a file read on demand is only as good as the file: one another program grew,
// cut or rewrote since the load (before the save or while it copies) is not copied or
// patched. Nothing is written, the user is told, and the edits stay unsaved.
TEST(SaveData, ASourceChangedUnderTheSaveWritesNothing) {
  enum class Change { Grown, Shrunk, Rewritten };
  enum class When { BeforeTheSave, DuringTheCopy };
  const char* changes[] = {"grown", "shrunk", "rewritten"};
  for (const Change change : {Change::Grown, Change::Shrunk, Change::Rewritten}) {
    for (const When when : {When::BeforeTheSave, When::DuringTheCopy}) {
      for (const bool overwrite : {false, true}) {
        if (overwrite && when == When::DuringTheCopy) continue;  // a patch reads nothing
        SCOPED_TRACE(testing::Message() << changes[static_cast<int>(change)] << (overwrite ? " overwrite" : " save-as")
                                        << (when == When::BeforeTheSave ? " before" : " during"));
        QTemporaryDir dir;
        const QString source = dir.filePath("source.bin");
        const QString target = dir.filePath("target.bin");
        const QByteArray bytes = Pattern(10 << 20, 9);
        ASSERT_TRUE(WriteAll(source, bytes));
        ASSERT_TRUE(WriteAll(target, "old content"));
        document::DocumentBuffer doc;
        LoadOnDemand(doc, source);
        const document::ByteWrite edit{5, 'E'};
        ASSERT_TRUE(doc.WriteBytes({&edit, 1}));
        const auto modify = [&] {
          QFile f(source);
          ASSERT_TRUE(f.open(QIODevice::ReadWrite));
          if (change == Change::Grown) {
            ASSERT_TRUE(f.seek(f.size()) && f.write("more") == 4);
          } else if (change == Change::Shrunk) {
            ASSERT_TRUE(f.resize(f.size() - 1));
          } else {
            ASSERT_TRUE(f.seek(1 << 20) && f.write("new bytes") == 9);
          }
          f.close();
          // The same second on a coarse clock must still tell the rewrite.
          std::filesystem::last_write_time(source.toStdU16String(),
                                           std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
        };
        if (when == When::BeforeTheSave) modify();
        bool modified = false;
        const platform::ChunkWriter writer = [&](int fd, const std::uint8_t* p, std::size_t size) -> long {
          if (!modified) modify();
          modified = true;
          return static_cast<long>(::write(fd, p, size));
        };
        const QByteArray sourceNow = ReadAll(source);
        ScopedMessageBoxRecorder boxes(platform::Answer::Yes);
        EXPECT_FALSE(overwrite ? SaveOverwrite(nullptr, doc) : WriteData(nullptr, doc, target, writer));
        ASSERT_FALSE(boxes.Calls().empty());
        const QString written = overwrite ? source : target;
        EXPECT_EQ(boxes.Calls().back().text,
                  QStringLiteral("ファイル %1 は読み込んだ後に他のプログラムで変更されました。\nファイル %2 には書込んでいません。")
                      .arg(source, written));
        EXPECT_EQ(ReadAll(target), QByteArray("old content"));
        if (when == When::BeforeTheSave) { EXPECT_EQ(ReadAll(source), sourceNow); }
        EXPECT_TRUE(doc.Modified());
        EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
      }
    }
  }
}

}  // namespace
}  // namespace tyld::tools
