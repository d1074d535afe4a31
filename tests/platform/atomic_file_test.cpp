/*
 * Tests the file-saving layer. WriteFileAtomically replaces a target through a temporary file in
 * the same folder. PlanSave decides for each target whether to replace it, write into it in place,
 * or refuse. WriteFileInPlace and PatchFileInPlace then write into the existing file. Every
 * AtomicFile test works in a fresh folder named after the process and the test, seeded with
 * data.bin holding "original", and most tests end by counting folder entries to show that no
 * temporary file was left. Injected ChunkWriter functions simulate short writes, full disks and
 * I/O errors, or watch the temporary file while it is being written.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#endif

#include "../support/links.h"

namespace tyld::platform {
namespace {

namespace fs = std::filesystem;

// Views a string's bytes without copying, so the span is valid only while the viewed string or
// literal lives. A view built from a literal stops at its first NUL.
std::span<const std::uint8_t> Span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Passes the call straight to the system write, for calls that take an explicit ChunkWriter but
// need no simulated fault.
long Write(int fd, const std::uint8_t* data, std::size_t size) { return static_cast<long>(::write(fd, data, size)); }

// Reads the whole file in binary mode. A missing file gives an empty string rather than an error.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

#ifdef _WIN32
// A process that does nothing until it is ended: a command interpreter started suspended.
PROCESS_INFORMATION SuspendedProcess() {
  PROCESS_INFORMATION info{};
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // CreateProcessW may modify its command-line argument, so the command is held in a writable
  // array rather than passed as a literal.
  wchar_t command[] = L"cmd.exe /c exit 0";
  // Created suspended and without a window, the process stays alive doing nothing until End. A
  // failed creation is marked by process id 0.
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info))
    info.dwProcessId = 0;
  return info;
}

void End(const PROCESS_INFORMATION& info) {
  TerminateProcess(info.hProcess, 0);
  // Waits after terminating so the process has truly ended before its handles are closed and its
  // id is reported as dead.
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// The id of a process that has ended.
long DeadProcess() {
  const PROCESS_INFORMATION info = SuspendedProcess();
  if (info.dwProcessId != 0) End(info);
  // Gives 0 when the process could not be created.
  return static_cast<long>(info.dwProcessId);
}
#else
// The id of a process that has ended.
pid_t DeadProcess() {
  // The child exits at once and waitpid reaps it, so the returned id names a process that no
  // longer runs. The cleanup tests build abandoned temporary names from it.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}
#endif

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joining the process id and the test name keeps concurrent runs and different tests out of
    // each other's folders. The remove_all then clears whatever an interrupted earlier run left.
    dir_ = fs::temp_directory_path() /
           ("tyld_atomic_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    target_ = dir_ / "data.bin";
    std::ofstream(target_, std::ios::binary) << "original";
  }
  void TearDown() override {
    // UnwritableDirectory leaves dir_ as r-x, and remove_all could not delete its entries then, so
    // owner rights are added back first.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // The directory holds only what the test put there: no temporary file is left behind.
  [[nodiscard]] std::size_t Entries() const {
    // Counts direct entries only, so each subfolder made by SaveTargets counts once.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
  fs::path target_;
};

TEST_F(AtomicFile, ReplacesContentAndKeepsPermissions) {
#ifdef _WIN32
  // Windows keeps what it has instead of modes: the file's attributes.
  ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
#else
  // 0640 differs from what a fresh file usually gets under the umask, so a replace that kept the
  // temporary file's own mode would show here.
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
#endif
  const auto r = WriteFileAtomically(target_.string(), Span("new\0bytes"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Read(target_), "new");  // the span ends at the NUL of the literal's view
#ifdef _WIN32
  EXPECT_EQ(GetFileAttributesW(target_.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM});
#else
  EXPECT_EQ(fs::status(target_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  // The one entry is data.bin itself: the temporary was renamed over the target or removed.
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(AtomicFile, WritesEmptyAndNewFiles) {
  // An empty span must still give a file, truncated to zero bytes, rather than a failure.
  ASSERT_TRUE(WriteFileAtomically(target_.string(), {}).ok);
  EXPECT_EQ(fs::file_size(target_), 0u);

  // The length argument keeps the leading NUL and the control bytes, which a view of the literal
  // would cut off. Span then sees all five bytes.
  const std::string binary("\x00\xff\r\n\x1a", 5);
  const auto fresh = dir_ / "fresh.dat";
  ASSERT_TRUE(WriteFileAtomically(fresh.string(), Span(binary)).ok);
  EXPECT_EQ(Read(fresh), binary);
  // data.bin and fresh.dat: creating a new file leaves no temporary beside it either.
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(AtomicFile, WritesThroughALink) {
  const auto link = dir_ / "link.bin";
  if (!testing_support::MakeSymbolicLink(target_, link)) GTEST_SKIP() << testing_support::kNoSymbolicLinks;
  ASSERT_TRUE(WriteFileAtomically(link.string(), Span("via link")).ok);
  // The link is still a link, and the file it names got the bytes, so the save resolved the link
  // instead of renaming over it.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target_), "via link");
}

TEST_F(AtomicFile, ShortWritesAreCompleted) {
  const ChunkWriter dribble = [](int fd, const std::uint8_t* data, std::size_t size) {
    // Each call writes at most 3 bytes, so 1000 bytes take 334 calls. An identical file shows the
    // saver loops on partial counts until everything is in.
    return static_cast<long>(::write(fd, data, size < 3 ? size : 3));
  };
  const std::string text(1000, 'x');
  ASSERT_TRUE(WriteFileAtomically(target_.string(), Span(text), dribble).ok);
  EXPECT_EQ(Read(target_), text);
}

TEST_F(AtomicFile, FailuresLeaveTheTargetIntact) {
  struct Case {
    const char* name;
    ChunkWriter writer;
    int error;
  };
  // The three writers fail at different points: after half the data, by returning 0 forever (which
  // the save must report as ENOSPC instead of looping), and at once with EIO.
  const Case cases[] = {
      {"disk full after part of the data",
       [](int fd, const std::uint8_t* data, std::size_t size) -> long {
         // The static lives across calls of this one lambda, so only its first call writes: half
         // of what it is handed. Every later call fails with ENOSPC.
         static bool first = true;
         if (first) {
           first = false;
           return static_cast<long>(::write(fd, data, size / 2));
         }
         errno = ENOSPC;
         return -1;
       },
       ENOSPC},
      {"writer that makes no progress", [](int, const std::uint8_t*, std::size_t) { return 0L; },
       ENOSPC},
      {"i/o error", [](int, const std::uint8_t*, std::size_t) -> long {
         errno = EIO;
         return -1;
       },
       EIO},
  };
  for (const auto& c : cases) {
    const auto r = WriteFileAtomically(target_.string(), Span("replacement text"), c.writer);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.errorNumber, c.error) << c.name;
    // The message must contain the system's text for the error number, so a caller can show it
    // without looking at errorNumber.
    EXPECT_NE(r.error.find(std::generic_category().message(c.error)), std::string::npos) << r.error;
    // "original" and a single entry mean the failed temporary was removed and nothing was renamed
    // over the target.
    EXPECT_EQ(Read(target_), "original") << c.name;
    EXPECT_EQ(Entries(), 1u) << c.name;
  }
}

TEST_F(AtomicFile, RefusedPathsLeaveEverythingAsItWas) {
  // Four refused targets: a parent folder that does not exist, a parent that is a regular file, a
  // target that is itself a folder, and an empty path. None may create anything.
  EXPECT_FALSE(WriteFileAtomically((dir_ / "missing" / "x.bin").string(), Span("x")).ok);
  EXPECT_FALSE(WriteFileAtomically((target_ / "x.bin").string(), Span("x")).ok);  // not a dir
  EXPECT_FALSE(WriteFileAtomically(dir_.string(), Span("x")).ok);  // a directory as target
  EXPECT_FALSE(WriteFileAtomically("", Span("x")).ok);
  EXPECT_EQ(Read(target_), "original");
  EXPECT_EQ(Entries(), 1u);
}

// Root ignores directory permissions, so as root the write runs in a child that has
// dropped to an unprivileged user.
TEST_F(AtomicFile, UnwritableDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows ignores a folder's read-only attribute; only access lists forbid writing";
#else
  // Owner and others get read and execute but no write, so no new entry, such as a temporary file,
  // can be made in dir_.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                  fs::perm_options::replace);
  // The path form is expected to refuse with EACCES here, rather than write the still-writable
  // file some other way.
  const auto attempt = [&] {
    const auto r = WriteFileAtomically(target_.string(), Span("new"));
    return !r.ok && r.errorNumber == EACCES;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(attempt());
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed before the user, because after setuid the child may no longer change
      // its group. The exit status carries the outcome to the parent.
      const bool refused = ::setgid(65534) == 0 && ::setuid(65534) == 0 && attempt();
      ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 0 means the child dropped privileges and saw EACCES. A failed setgid or setuid also
    // exits 1 and fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Read(target_), "original");
  EXPECT_EQ(Entries(), 1u);
#endif
}

#ifdef _WIN32
// The Windows plan: the read-only attribute refuses, a second name or a full disk keeps the
// file itself, anything else is replaced; names in any language work.
TEST_F(AtomicFile, WindowsTargetsAreSavedTheWayThatKeepsThem) {
  const fs::path readOnly = dir_ / "read-only.bin";
  std::ofstream(readOnly, std::ios::binary) << "kept";
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  // The read-only attribute must refuse the save with EACCES before anything is written.
  const SavePlan refused = PlanSave(readOnly.string(), 3);
  EXPECT_EQ(refused.way, SaveWay::Refused);
  EXPECT_EQ(refused.refusal.errorNumber, EACCES);
  EXPECT_EQ(Read(readOnly), "kept");
  // Cleared so TearDown can delete the file.
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

  std::error_code ec;
  // Hard links may be unsupported on the volume. In that case this part is skipped.
  fs::create_hard_link(target_, dir_ / "second name", ec);
  if (!ec) {
    const SavePlan linked = PlanSave(target_.string(), 3);
    EXPECT_EQ(linked.way, SaveWay::InPlace);
    EXPECT_EQ(linked.reason, InPlaceReason::HardLinks);
    // Writing in place keeps the shared file, so the other name sees the new bytes.
    ASSERT_TRUE(WriteFileInPlace(target_.string(), Span("new")).ok);
    EXPECT_EQ(Read(dir_ / "second name"), "new");
    fs::remove(dir_ / "second name");
  }

  // 2^62 bytes exceeds any free space, so the plan keeps the file itself with reason NoRoom.
  EXPECT_EQ(PlanSave(target_.string(), std::uint64_t{1} << 62).reason, InPlaceReason::NoRoom);
  EXPECT_EQ(PlanSave(target_.string(), 3).way, SaveWay::Replace);

  const fs::path japaneseFile = dir_ / fs::path(u8"データ ファイル.bin");
  const std::u8string utf8 = japaneseFile.u8string();
  // The path's UTF-8 bytes are copied into a std::string, the form the API takes. Both a first
  // save and a replacing save must handle such a name.
  const std::string japanese(utf8.begin(), utf8.end());
  EXPECT_EQ(PlanSave(japanese, 4).way, SaveWay::Replace);
  ASSERT_TRUE(WriteFileAtomically(japanese, Span("data")).ok);
  ASSERT_TRUE(WriteFileAtomically(japanese, Span("again")).ok);
  EXPECT_EQ(Read(japaneseFile), "again");
}
#endif

#ifdef _WIN32
TEST(SaveTargets, EachTargetIsSavedTheWayThatKeepsIt) {
  GTEST_SKIP() << "owners, modes, a second user and mounts are POSIX's; "
                  "AtomicFile.WindowsTargetsAreSavedTheWayThatKeepsThem covers Windows";
}
#else
// Saving as an ordinary user: how each target is saved, and what the file is afterwards.
// As root the save runs in a child that has become uid 65534 (the files are given to it);
// otherwise as the caller, and the cases that need a second user or a mount are skipped.
class SaveTargets : public AtomicFile {
 protected:
  // kUser is the uid the root child becomes. kOther owns the file in the other-user case, so the
  // two must differ.
  static constexpr uid_t kUser = 65534;
  static constexpr uid_t kOther = 65533;
  struct Outcome {
    // These defaults are what Save reports when the child could not run or drop privileges. They
    // fail every case, since each case expects ok.
    SaveWay way = SaveWay::Refused;
    InPlaceReason reason = InPlaceReason::None;
    bool ok = false;
  };
  // PlanSave, then the write the plan calls for; in the ordinary user's child when root.
  Outcome Save(const fs::path& target, const std::string& bytes) const {
    const auto body = [&] {
      // The plan and the write run in the same process, so in the root case both run as kUser.
      const SavePlan plan = PlanSave(target.string(), bytes.size());
      bool ok = false;
      if (plan.way == SaveWay::Replace) ok = WriteFileAtomically(plan, Span(bytes), Write).ok;
      if (plan.way == SaveWay::InPlace) ok = WriteFileInPlace(plan, Span(bytes), Write).ok;
      // A refusal counts as the expected outcome only when it carries EACCES and a message.
      if (plan.way == SaveWay::Refused) ok = plan.refusal.errorNumber == EACCES && !plan.refusal.error.empty();
      return Outcome{plan.way, plan.reason, ok};
    };
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
      // Supplementary groups are cleared and the group is set before setuid, since afterwards the
      // child can no longer change them. Exit code 127 marks that this step failed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(127);
      const Outcome o = body();
      ::_exit(static_cast<int>(o.way) * 16 + static_cast<int>(o.reason) * 2 + (o.ok ? 1 : 0));
    }
    int status = 0;
    // A failed fork or wait, a child that did not exit normally, or one that could not drop
    // privileges all give the default Outcome.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
      return {SaveWay::Refused, InPlaceReason::None, false};
    const int code = WEXITSTATUS(status);
    // The child's exit status packs way*16 + reason*2 + ok. For example, way 1, reason 3 and ok
    // give 23, and then 23/16 = 1, 23%16/2 = 3 and 23%2 = 1. This holds while reasons stay below 8
    // and the sum stays below 256.
    return {static_cast<SaveWay>(code / 16), static_cast<InPlaceReason>(code % 16 / 2), code % 2 == 1};
  }
  static void Own(const fs::path& p, uid_t uid) {
    // Only root can give a file away. Otherwise files already belong to the caller, who is also
    // the user Save runs as.
    if (::geteuid() == 0) { ASSERT_EQ(::chown(p.c_str(), uid, uid), 0); }
  }
};

TEST_F(SaveTargets, EachTargetIsSavedTheWayThatKeepsIt) {
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? kUser : ::geteuid();
  // 40000 bytes each: a 64k tmpfs holds the old file but not a second full copy, since 80000 >
  // 65536.
  const std::string oldBytes(40000, 'o');
  const std::string newBytes(40000, 'n');
  struct Case {
    const char* name;
    SaveWay way;
    InPlaceReason reason;
    mode_t mode;
    bool sameInode;
    bool written;
  };
  // sameInode is true for Refused and InPlace, which leave or write into the existing file, and
  // false only for Replace, which renames a new file over it.
  const Case cases[] = {
      {"0444 file of the user", SaveWay::Refused, InPlaceReason::None, 0444, true, false},
      {"writable file in a read-only folder", SaveWay::InPlace, InPlaceReason::FolderNotWritable, 0644, true, true},
      {"file with a hard link", SaveWay::InPlace, InPlaceReason::HardLinks, 0640, true, true},
      {"another user's file, writable for all", SaveWay::InPlace, InPlaceReason::Ownership, 0666, true, true},
      {"no room for a second copy", SaveWay::InPlace, InPlaceReason::NoRoom, 0640, true, true},
      {"ordinary file", SaveWay::Replace, InPlaceReason::None, 02640, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // &c - cases is the case's index, so each case gets its own folder, named 0 to 5.
    const fs::path folder = dir_ / std::to_string(&c - cases);
    fs::create_directory(folder);
    bool mounted = false;
    if (name == "no room for a second copy") {
      // The tmpfs is mounted over the case's folder, and mode 0755 keeps it reachable. Own later
      // hands it to the user.
      mounted = root && ::mount("tyld", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
      if (!mounted) {
        std::printf("skipped \"%s\": mounting a small tmpfs needs root\n", c.name);
        continue;
      }
    }
    if (name == "another user's file, writable for all" && !root) {
      std::printf("skipped \"%s\": a second user needs root\n", c.name);
      continue;
    }
    const fs::path file = folder / "data.bin";
    std::ofstream(file, std::ios::binary) << oldBytes;
    // In the other-user case the file belongs to kOther while the save runs as kUser. Mode 0666
    // lets the saver write it, but a new file could not keep kOther as owner.
    const uid_t owner = name == "another user's file, writable for all" ? kOther : user;
    Own(file, owner);
    // The mode is set after creation so the umask cannot narrow it. 02640 includes the
    // set-group-id bit, which the replace case must carry over to the new file.
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (name == "file with a hard link") fs::create_hard_link(file, folder / "other name");
    // setxattr fails where the filesystem does not allow user attributes. The attribute check
    // below is then skipped.
    const bool tagged = ::setxattr(file.c_str(), "user.tyld", "kept", 4, 0) == 0;
    // The folder goes to the saving user before it is made read-only, so only its mode, not its
    // owner, blocks new entries.
    Own(folder, user);
    if (name == "writable file in a read-only folder") { ASSERT_EQ(::chmod(folder.c_str(), 0555), 0); }
    // A leftover of an earlier, interrupted save of this target by this user.
    const fs::path leftover = folder / (".data.bin.tyld-save-" + std::to_string(DeadProcess()) + "-Ab3dEf");
    // Only the ordinary-file case, the one saved by Replace, plants the stale temporary. Its name
    // uses a dead process id, so the save is expected to remove it.
    if (name == "ordinary file") {
      ::chmod(folder.c_str(), 0755);
      std::ofstream(leftover) << "stump";
      Own(leftover, user);
    }
    // Counted after the stale file is planted, which is why the ordinary case expects one entry
    // fewer afterwards.
    const std::size_t entries = static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));

    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const Outcome o = Save(file, newBytes);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);

    EXPECT_EQ(o.way, c.way);
    EXPECT_EQ(o.reason, c.reason);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(Read(file), c.written ? newBytes : oldBytes);
    // Inode equality shows whether the file was written in place or replaced. Mode, owner and
    // group must match either way.
    EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (name == "file with a hard link") { EXPECT_EQ(Read(folder / "other name"), newBytes); }
    if (tagged) {
      // Eight zeroed bytes leave the four-byte value NUL-terminated for EXPECT_STREQ.
      char value[8] = {};
      EXPECT_EQ(::getxattr(file.c_str(), "user.tyld", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    }
    const std::size_t left = static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
    EXPECT_EQ(left, name == "ordinary file" ? entries - 1 : entries) << "temporary files";
    ::chmod(folder.c_str(), 0755);
    // Unmounted after the folder's mode is reset, so TearDown can remove it.
    if (mounted) ::umount(folder.c_str());
  }
}
#endif

}  // namespace
}  // namespace tyld::platform

namespace tyld::platform {
namespace {

// A save planned for one file writes nothing once its name leads elsewhere: the check is
// made on the opened file, so a swap after the plan is caught, a link is never followed.
TEST_F(AtomicFile, APlannedFileChangedBeforeTheWriteIsNotWritten) {
  enum class Change { OtherFileRenamedOver, LinkToOtherFile, Removed };
  // Each way is tried against each change made after planning: another file renamed over the
  // target, the target swapped for a symbolic link to an unrelated file, and the target removed.
  for (const SaveWay way : {SaveWay::Replace, SaveWay::InPlace}) {
    for (const Change change : {Change::OtherFileRenamedOver, Change::LinkToOtherFile, Change::Removed}) {
      SCOPED_TRACE(testing::Message() << (way == SaveWay::Replace ? "replace" : "in place") << ", change "
                                      << static_cast<int>(change));
      // The folder is rebuilt for every combination, so no earlier change carries over.
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      std::ofstream(target_, std::ios::binary) << "original";
      // A second hard link makes PlanSave choose InPlace. Without it the plan is Replace, as
      // asserted below.
      if (way == SaveWay::InPlace) fs::create_hard_link(target_, dir_ / "second name");
      const fs::path other = dir_ / "private";
      std::ofstream(other, std::ios::binary) << "private";
      // The plan records the target's identity, which the later write must find again on the file
      // it opens.
      const SavePlan plan = PlanSave(target_.string(), 3);
      ASSERT_EQ(plan.way, way);
      ASSERT_TRUE(plan.identity.has_value());

      if (change == Change::OtherFileRenamedOver) {
        std::ofstream(dir_ / "swap", std::ios::binary) << "swapped in";
        fs::rename(dir_ / "swap", target_);
      } else {
        fs::remove(target_);
        if (change == Change::LinkToOtherFile) {
          if (!testing_support::MakeSymbolicLink(other, target_)) {
            std::printf("skipped the planted link: %s\n", testing_support::kNoSymbolicLinks);
            continue;
          }
        }
      }
      // Both writes must fail with replaced set, since the opened file no longer matches the
      // plan's identity.
      const FileWriteResult r = way == SaveWay::Replace ? WriteFileAtomically(plan, Span("new"), Write)
                                                        : WriteFileInPlace(plan, Span("new"), Write);
      EXPECT_FALSE(r.ok);
      EXPECT_TRUE(r.replaced) << r.error;
      // The private file is unchanged, so the write neither followed the link nor wrote through
      // the swapped name.
      EXPECT_EQ(Read(other), "private");
      if (change == Change::OtherFileRenamedOver) { EXPECT_EQ(Read(target_), "swapped in"); }
      if (change == Change::LinkToOtherFile) { EXPECT_TRUE(fs::is_symlink(target_)); }
      if (change == Change::Removed) { EXPECT_FALSE(fs::exists(fs::symlink_status(target_))); }
      // In place, the second name still reads "original", so the planned inode itself got nothing.
      if (way == SaveWay::InPlace) { EXPECT_EQ(Read(dir_ / "second name"), "original"); }
      // Any name containing .tyld-save- is a temporary of this code, and none may remain after a
      // refusal.
      for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tyld-save-"), std::string::npos) << "temporary file left";
    }
  }
}

// A save over the loaded file compares the identity the reader saw: the same file is saved,
// another one renamed into its place or its removal refuses the save.
TEST_F(AtomicFile, APlanForTheLoadedFileRefusesAnyOther) {
  FileIdentity loaded;
  {
    // The reader is opened and closed within its own block, so only its identity outlives it and
    // no handle is open during the plans.
    const auto reader = PositionedFile::Open(target_.string());
    ASSERT_TRUE(reader);
    loaded = reader->Identity();
  }
  // An unchanged file matches the loaded identity, so the plan proceeds as Replace.
  EXPECT_EQ(PlanSave(target_.string(), 3, loaded).way, SaveWay::Replace);
  std::ofstream(dir_ / "swap", std::ios::binary) << "swapped in";
  fs::rename(dir_ / "swap", target_);
  // After the rename, the name leads to another file, so the plan is refused with replaced set.
  // The same holds once the name is removed.
  const SavePlan swapped = PlanSave(target_.string(), 3, loaded);
  EXPECT_EQ(swapped.way, SaveWay::Refused);
  EXPECT_TRUE(swapped.refusal.replaced);
  fs::remove(target_);
  EXPECT_TRUE(PlanSave(target_.string(), 3, loaded).refusal.replaced);
}

#ifdef _WIN32
// Until it is in place, the temporary file is opened without sharing: no one else can open it.
TEST_F(AtomicFile, TheTemporaryFileIsNeverOpenToOthers) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "existing file" : "new file");
    const fs::path file = dir_ / (exists ? "old.bin" : "new.bin");
    if (exists) std::ofstream(file) << "old";
    std::vector<DWORD> refusals;
    // On each write call the watcher gets the temporary's path from its handle and tries to open
    // it with full sharing, then writes 5 bytes. The 20-byte text gives at least four tries.
    const ChunkWriter watch = [&](int fd, const std::uint8_t* data, std::size_t size) -> long {
      std::wstring name(1024, L'\0');
      const DWORD n = GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), name.data(),
                                                static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
      name.resize(n);
      const HANDLE other = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
      // Stores the open's error, or 0 if another open succeeded.
      refusals.push_back(other == INVALID_HANDLE_VALUE ? GetLastError() : 0);
      if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
      return static_cast<long>(::write(fd, data, size < 5 ? size : 5));
    };
    const auto r = WriteFileAtomically(file.string(), Span("twenty bytes of data"), watch);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(refusals.empty());
    // Every try must fail with a sharing violation.
    for (const DWORD e : refusals) EXPECT_EQ(e, DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(Read(file), "twenty bytes of data");
  }
}
#else
// Until the bytes are in, the temporary file is the writer's alone (0600), whatever the
// umask; the final mode is the old file's, or a new file's under the umask.
TEST_F(AtomicFile, TheTemporaryFileIsNeverOpenToOthers) {
  // With umask 0, a new file's final mode is the full 0666, so the expected modes are exact. The
  // old mask is restored at the end.
  const mode_t savedMask = ::umask(0);
  const struct {
    const char* name;
    bool exists;
    mode_t finalMode;
  } cases[] = {{"existing 0644 file", true, 0644}, {"existing 0600 file", true, 0600}, {"new file", false, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / (std::string(c.name) + ".bin");
    if (c.exists) {
      std::ofstream(file) << "old";
      ASSERT_EQ(::chmod(file.c_str(), c.finalMode), 0);
    }
    std::vector<mode_t> seen;
    const ChunkWriter watch = [&](int fd, const std::uint8_t* data, std::size_t size) -> long {
      struct stat st {};
      // The temporary's mode is sampled on every write call of 5 bytes, giving at least four
      // samples for the 20-byte text.
      if (::fstat(fd, &st) == 0) seen.push_back(st.st_mode & 07777);
      return static_cast<long>(::write(fd, data, size < 5 ? size : 5));
    };
    const auto r = WriteFileAtomically(file.string(), Span("twenty bytes of data"), watch);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(seen.empty());
    // Every sample must be 0600, even in the new-file case, whose final mode 0666 is wider.
    for (const mode_t m : seen) EXPECT_EQ(m, 0600u);
    EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(c.finalMode));
  }
  ::umask(savedMask);
}
#endif

// Cleanup takes only what this program made for this target and abandoned: its name shape
// with a process id that no longer runs, a regular file of this user.
TEST_F(AtomicFile, CleanupRemovesOnlyAbandonedTemporariesOfItsOwn) {
  // Embedded in names as the id of a saver that no longer runs.
  const std::string dead = std::to_string(DeadProcess());
#ifdef _WIN32
  const PROCESS_INFORMATION running = SuspendedProcess();
  ASSERT_NE(running.dwProcessId, 0u);
  const std::string alive = std::to_string(running.dwProcessId);
  const bool root = false;  // giving a file to another user is POSIX's
#else
  // The parent process runs for the whole test, so its id stands for a save still under way.
  const std::string alive = std::to_string(::getppid());
  const bool root = ::geteuid() == 0;
#endif
  // Only the first case is removed: the target's name, a dead process id, a six-character suffix,
  // and a regular file of this user. Every other case breaks exactly one of these.
  const struct {
    std::string name;
    bool removed;
    bool otherUser;
    bool link;
  } cases[] = {
      {".data.bin.tyld-save-" + dead + "-Ab3dEf", true, false, false},
      {".data.bin.tyld-save-backup", false, false, false},              // a user's own file
      {".data.bin.tyld-save-Ab3dEf", false, false, false},              // no process id
      {".data.bin.tyld-save-" + alive + "-Ab3dEf", false, false, false},  // a save under way
      {".data.bin.tyld-save-" + dead + "-Ab3dE", false, false, false},  // not our suffix
      {".other.bin.tyld-save-" + dead + "-Ab3dEf", false, false, false},  // another target's
      {".data.bin.tyld-save-" + dead + "-Qq1234", false, false, true},  // a link, not a file
      {".data.bin.tyld-save-" + dead + "-Zz9yXw", false, true, false},  // another user's
  };
  for (const auto& c : cases) {
    // The other-user case needs chown, so it is built and checked only as root.
    if (c.otherUser && !root) continue;
    const fs::path p = dir_ / c.name;
    if (c.link) {
      (void)testing_support::MakeSymbolicLink(target_, p);  // where links cannot be made, the case is left out
    } else {
      std::ofstream(p) << "kept?";
    }
#ifndef _WIN32
    // Gives the file to uid 65534, which is not the test's own user when it runs as root.
    if (c.otherUser) { ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0); }
#endif
  }
  // This save of data.bin is what runs the cleanup.
  ASSERT_TRUE(WriteFileAtomically(target_.string(), Span("saved")).ok);
  for (const auto& c : cases) {
    if (c.otherUser && !root) continue;
    // A link that could not be made leaves no entry to check.
    if (c.link && !fs::is_symlink(dir_ / c.name)) continue;
    // symlink_status judges a link by itself, not by the file it names.
    EXPECT_EQ(!fs::exists(fs::symlink_status(dir_ / c.name)), c.removed) << c.name;
  }
  EXPECT_EQ(Read(target_), "saved");
#ifdef _WIN32
  End(running);
#endif
  if (!root) std::printf("skipped the other user's file: giving a file away needs root\n");
}

// Two processes saving one file over and over: each save either succeeds or is refused
// because the other replaced the file meanwhile; the file is there all the time, whole.
#ifdef _WIN32
TEST_F(AtomicFile, ConcurrentSavesOfOneFileNeverLoseIt) {
  GTEST_SKIP() << "a reader that opens the file without delete sharing, as the C runtime does, makes a "
                  "replacement fail on Windows (cleanly, the file kept): the looks of this test would fail the saves";
}
#else
TEST_F(AtomicFile, ConcurrentSavesOfOneFileNeverLoseIt) {
  // Each child saves its own content 150 times. The two sizes differ, so a mix of both would not
  // match either.
  constexpr int kSaves = 150;
  const std::string contents[2] = {std::string(30000, 'a'), std::string(20000, 'b')};
  std::ofstream(target_, std::ios::binary) << contents[0];
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = ::fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      int bad = 0;
      for (int i = 0; i < kSaves; ++i) {
        const SavePlan plan = PlanSave(target_.string(), contents[k].size());
        // A refused plan is taken as the save's result. A failure with replaced set means the
        // other process replaced the file between plan and write, which counts as a clean outcome.
        const FileWriteResult r = plan.way == SaveWay::Refused ? plan.refusal
                                                               : WriteFileAtomically(plan, Span(contents[k]), Write);
        if (!r.ok && !r.replaced) {
          std::fprintf(stderr, "save %d of process %d: %s\n", i, k, r.error.c_str());
          ++bad;
        }
      }
      ::_exit(bad == 0 ? 0 : 1);
    }
  }
  // looks counts the parent's reads. missing and mixed count reads that found no file, or content
  // that was neither whole version.
  int missing = 0, mixed = 0, looks = 0;
  for (int done = 0; done < 2;) {
    const std::string now = Read(target_);
    ++looks;
    if (!fs::exists(target_)) {
      ++missing;
    } else if (now != contents[0] && now != contents[1]) {
      ++mixed;
    }
    int status = 0;
    for (pid_t& child : children) {
      // WNOHANG keeps the parent reading between checks. A reaped child is set to 0 so it is not
      // waited for again.
      if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed other than cleanly";
        child = 0;
        ++done;
      }
    }
  }
  EXPECT_EQ(missing, 0) << "of " << looks << " looks";
  EXPECT_EQ(mixed, 0) << "of " << looks << " looks";
  // One entry at the end: neither child left a temporary.
  EXPECT_EQ(Entries(), 1u) << "temporary files left";
}
#endif

#ifndef _WIN32
// A patch writes its runs into the file itself and nothing else; a file that is not as the
// caller last saw it (another file, other size or time) or a run past its end gets nothing.
TEST_F(AtomicFile, APatchWritesItsRunsOnlyIntoTheFileAsLoaded) {
  enum class Change { None, OtherFile, Time, Size };
  const std::string_view upper = "O", t = "T", beyond = "xyz";
  // "runs" puts 'O' at 0 and 'T' at 4, turning "original" into "OrigTnal". A 3-byte run at 6 would
  // reach byte 9 of an 8-byte file, so nothing is written, not even the first run.
  const struct {
    const char* name;
    Change change;
    std::vector<ByteRun> runs;
    std::string after;
    bool ok, replaced, contentFailed;
  } cases[] = {
      {"runs", Change::None, {{0, Span(upper)}, {4, Span(t)}}, "OrigTnal", true, false, false},
      {"no runs", Change::None, {}, "original", true, false, false},
      {"a run past the end", Change::None, {{0, Span(upper)}, {6, Span(beyond)}}, "original", false, false, true},
      {"written since", Change::Time, {{0, Span(upper)}}, "original", false, false, true},
      {"grown since", Change::Size, {{0, Span(upper)}}, "original!", false, false, true},
      {"another file now", Change::OtherFile, {{0, Span(upper)}}, "other", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(target_, std::ios::binary | std::ios::trunc) << "original";
    fs::create_hard_link(target_, dir_ / "second name");  // a replace would not keep it
    const SavePlan plan = PlanSave(target_.string(), 8);
    ASSERT_EQ(plan.way, SaveWay::InPlace);
    struct stat st {};
    ASSERT_EQ(::stat(target_.c_str(), &st), 0);
    // loaded starts as the plan's identity. The Time case moves its modification time back 1 ns,
    // so it no longer matches the file.
    FileIdentity loaded = *plan.identity;
    if (c.change == Change::Time) loaded.modifiedNs -= 1;
    // One appended byte makes the file 9 bytes, while the loaded identity says 8.
    if (c.change == Change::Size) std::ofstream(target_, std::ios::binary | std::ios::app) << "!";
    if (c.change == Change::OtherFile) {
      std::ofstream(dir_ / "swap", std::ios::binary) << "other";
      fs::rename(dir_ / "swap", target_);
    }
    // A size or time mismatch sets contentFailed, while a different file sets replaced. Either way
    // the file keeps what it held.
    const FileWriteResult r = PatchFileInPlace(plan, c.runs, loaded, SystemPositionedWrite);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.replaced, c.replaced);
    EXPECT_EQ(r.contentFailed, c.contentFailed);
    EXPECT_EQ(Read(target_), c.after);
    if (c.ok) {
      ASSERT_TRUE(r.written.has_value());
      // On success, the reported identity names the planned file and carries its modification time
      // after the patch, in nanoseconds, as stat reports it.
      EXPECT_TRUE(SameFile(*r.written, *plan.identity));
      ASSERT_EQ(::stat(target_.c_str(), &st), 0);
      EXPECT_EQ(r.written->modifiedNs, st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec);
    }
    fs::remove(dir_ / "second name");
    EXPECT_EQ(Entries(), 1u);
  }
}
#endif

}  // namespace
}  // namespace tyld::platform
