#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>

#include "platform/file_access.h"
#else
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#ifndef ESTALE
// The C runtime of Windows lacks it; the number is Linux's, so that callers see one value.
#define ESTALE 116
#endif

namespace tyld::platform {
namespace {

FileWriteResult Failure(const char* step, const std::string& path, int err) {
  FileWriteResult r;
  r.errorNumber = err;
  r.error = std::string(step) + " " + path + ": " + std::generic_category().message(err);
  return r;
}

FileWriteResult Written(const std::optional<FileIdentity>& file) {
  FileWriteResult r;
  r.ok = true;
  r.written = file;
  return r;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

long SystemWrite(int fd, const std::uint8_t* data, std::size_t size) {
#ifdef _WIN32
  return _write(fd, data, static_cast<unsigned>(size));
#else
  return static_cast<long>(::write(fd, data, size));
#endif
}

// Temporary files of a save are named after their target and the process that writes them,
// so that a later save can tell an abandoned one of its own from anything else.
std::string TemporaryPrefix(const std::string& target) {
  // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "." + name.
  std::string prefix = ".";
  prefix += NameOf(target);
  prefix += ".tyld-save-";
  return prefix;
}
constexpr std::size_t kTemporarySuffix = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TemporaryName(const std::string& target) {
  static std::mt19937_64 random{std::random_device{}()};
  std::string suffix(kTemporarySuffix, 'X');
  for (char& c : suffix) c = kSuffixChars[random() % (sizeof kSuffixChars - 1)];
#ifdef _WIN32
  const long pid = _getpid();
#else
  const long pid = static_cast<long>(::getpid());
#endif
  return TemporaryPrefix(target) + std::to_string(pid) + "-" + suffix;
}

// The process id in a name TemporaryName made for `prefix`'s target; 0 for any other name.
long TemporaryOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() != dash + 1 + kTemporarySuffix) return 0;
  long pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : name.substr(dash + 1))
    if (std::string_view(kSuffixChars).find(c) == std::string_view::npos) return 0;
  return pid;
}

// Writes everything, going on after short writes; a writer that makes no progress is
// taken as a full disk rather than looped on.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, const ChunkWriter& writer) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const long n = writer(fd, bytes.data(), bytes.size() < kChunk ? bytes.size() : kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno != 0 ? errno : EIO;
    if (n == 0) return ENOSPC;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

// Writes the content block by block; `contentFailed` tells a content that could not be had
// from a write that failed.
int WriteContent(int fd, const SaveContent& content, const ChunkWriter& writer, bool& contentFailed) {
  // Big enough that the system calls cost nothing, small enough to stop quickly on cancel.
  constexpr std::uint64_t kBlock = std::uint64_t{4} << 20;
  for (std::uint64_t at = 0; at < content.size;) {
    const auto want = static_cast<std::size_t>(std::min(kBlock, content.size - at));
    std::span<const std::uint8_t> block;
    const int err = content.next(at, want, block);
    if (err != 0 || block.empty() || block.size() > want) {
      contentFailed = true;
      return err != 0 ? err : EIO;
    }
    if (const int written = WriteAll(fd, block, writer); written != 0) return written;
    at += block.size();
  }
  return 0;
}

FileWriteResult ContentFailure(const std::string& path, int err, const char* step = "read data for") {
  FileWriteResult r = Failure(step, path, err);
  r.contentFailed = true;
  return r;
}

FileWriteResult NotTheFile(const std::string& path) {
  FileWriteResult r;
  r.errorNumber = ESTALE;
  r.error = "check " + path + ": not the file the save was meant for";
  r.replaced = true;
  return r;
}

#ifndef _WIN32
bool MayWrite(const std::string& p, int mode) { return ::faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0; }

bool InOwnGroups(gid_t gid) {
  if (gid == ::getegid()) return true;
  const int n = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(n > 0 ? n : 0));
  const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

FileIdentity IdentityOf(const struct stat& st) { return IdentityFromStat(st); }

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The mode a new file gets from open(2): 0666 less the umask, read without changing it.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) return 0666 & ~static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// Extended attributes (ACLs among them) of the old file onto the new one; the ones this user
// may not set (security.*, trusted.*) are skipped.
void CopyExtendedAttributes(int fromFd, int toFd) {
  const ssize_t size = ::flistxattr(fromFd, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t got = ::flistxattr(fromFd, names.data(), names.size());
  std::vector<char> value;
  for (ssize_t i = 0; i < got; i += static_cast<ssize_t>(std::strlen(names.data() + i)) + 1) {
    const char* name = names.data() + i;
    const ssize_t n = ::fgetxattr(fromFd, name, nullptr, 0);
    if (n < 0) continue;
    value.resize(static_cast<std::size_t>(n));
    const ssize_t read = ::fgetxattr(fromFd, name, value.data(), value.size());
    if (read >= 0) (void)::fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(read), 0);
  }
}

// Removes what earlier saves of `target` by this user abandoned: files named as
// TemporaryName names them whose process no longer runs. Another user's files, a running
// save's file and names of any other shape stay.
void RemoveLeftovers(int dirFd, const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  std::vector<std::string> abandoned;
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = TemporaryOwner(entry->d_name, prefix);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // runs, or cannot tell
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid())
      abandoned.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : abandoned) ::unlinkat(dirFd, name.c_str(), 0);
}

// Two Tyld processes saving one file take turns: the second then finds the file replaced or
// writes after the first. A lock held elsewhere is waited for a few seconds only; a file
// system without locks is written without.
bool LockForSave(int fd) {
  for (int wait = 0; wait < 300; ++wait) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    ::usleep(10000);
  }
  errno = EWOULDBLOCK;
  return false;
}

// The planned target's folder, opened so that every later step names the file inside it.
bool OpenFolder(const SavePlan& plan, Descriptor& dir, FileWriteResult& failure) {
  const std::string folder = DirectoryOf(plan.target);
  dir.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) failure = Failure("open", folder, errno);
  return dir.get() >= 0;
}

// Opens the planned target in its folder, a link in its name refused, and checks that it
// is the file the plan found. Non-blocking, so that a pipe put in its place cannot hang.
bool OpenPlannedFile(const SavePlan& plan, int dirFd, int flags, Descriptor& file, FileWriteResult& failure) {
  const std::string name = NameOf(plan.target);
  file.Reset(::openat(dirFd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
#ifdef O_PATH
  // A file this user may write but not read is still looked at.
  if (file.get() < 0 && errno == EACCES && (flags & O_ACCMODE) == O_RDONLY)
    file.Reset(::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
#endif
  if (file.get() < 0) {
    const int err = errno;
    if (err == ENOENT || err == ELOOP || err == EMLINK || err == ENXIO) {
      failure = NotTheFile(plan.target);
    } else {
      failure = Failure("open", plan.target, err);
    }
    return false;
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) {
    failure = Failure("open", plan.target, errno);
    return false;
  }
  if (!S_ISREG(st.st_mode) || !plan.identity || !SameFile(IdentityOf(st), *plan.identity)) {
    failure = NotTheFile(plan.target);
    return false;
  }
  return true;
}

// The name still leads to `expected` (none: to nothing).
bool NameLeadsTo(int dirFd, const std::string& name, const std::optional<FileIdentity>& expected) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return !expected && errno == ENOENT;
  return expected && S_ISREG(st.st_mode) && SameFile(IdentityOf(st), *expected);
}

// Gives the new file the target's name without replacing anything that appeared there.
int PutNew(int dirFd, const std::string& temp, const std::string& name) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(dirFd, temp.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  if (::linkat(dirFd, temp.c_str(), dirFd, name.c_str(), 0) != 0) return -1;
  ::unlinkat(dirFd, temp.c_str(), 0);
  return 0;
}
#endif

#ifdef _WIN32
// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] HANDLE get() const { return h_; }
  [[nodiscard]] bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }
  HANDLE Release() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_;
};

int LastErrno() { return ErrnoOfWindowsError(GetLastError()); }

// Opens what the name itself is: a symbolic link or junction put there is opened as such and
// never followed, so its identity is never the planned file's.
HANDLE OpenName(const std::string& path, DWORD access) {
  return CreateFileW(ToWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The volume and file index tell files apart as device and inode do.
bool InformationOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info, FileIdentity& id) {
  if (!GetFileInformationByHandle(h, &info)) return false;
  id = FileIdentity{};
  id.device = info.dwVolumeSerialNumber;
  id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// The identity with the size and modification time, as the document takes them on loading.
bool CurrentOf(HANDLE h, FileIdentity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!InformationOf(h, info, id)) return false;
  id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  id.modifiedNs = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                            info.ftLastWriteTime.dwLowDateTime) * 100;
  return true;
}

bool IsPlainFile(HANDLE h, const BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileType(h) == FILE_TYPE_DISK &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// The planned target opened by its name and checked to be the plain file the plan found.
bool OpenPlannedFile(const SavePlan& plan, DWORD access, Handle& file, FileWriteResult& failure) {
  file.Reset(OpenName(plan.target, access));
  if (!file.valid()) {
    const int err = LastErrno();
    failure = err == ENOENT ? NotTheFile(plan.target) : Failure("open", plan.target, err);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FileIdentity id;
  if (!InformationOf(file.get(), info, id)) {
    failure = Failure("open", plan.target, LastErrno());
    return false;
  }
  if (!IsPlainFile(file.get(), info) || !plan.identity || !SameFile(id, *plan.identity)) {
    failure = NotTheFile(plan.target);
    return false;
  }
  return true;
}

// The name still leads to `expected` (none: to nothing).
bool NameLeadsTo(const std::string& path, const std::optional<FileIdentity>& expected) {
  const Handle h(OpenName(path, FILE_READ_ATTRIBUTES));
  if (!h.valid()) return !expected && LastErrno() == ENOENT;
  BY_HANDLE_FILE_INFORMATION info{};
  FileIdentity id;
  return expected && InformationOf(h.get(), info, id) && IsPlainFile(h.get(), info) && SameFile(id, *expected);
}

// Two Tyld processes saving one file take turns. The lock is a byte range far beyond any
// content, so that it keeps no reader or writer of the file out.
bool LockForSave(HANDLE h) {
  OVERLAPPED beyond{};
  beyond.Offset = 0xFFFFFFFEu;
  beyond.OffsetHigh = 0x7FFFFFFFu;
  for (int wait = 0; wait < 300; ++wait) {
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyond)) return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return true;  // no locks here
    Sleep(10);
  }
  errno = EBUSY;
  return false;
}

bool ProcessRuns(long pid) {
  const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process; otherwise cannot tell
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
}

// Removes what earlier saves of `target` abandoned: plain files named as TemporaryName names
// them whose process no longer runs. A running save's file and names of any other shape stay.
void RemoveLeftovers(const std::string& target) {
  const std::string folder = DirectoryOf(target) + "\\";
  const std::string prefix = TemporaryPrefix(target);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(ToWide(folder + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> abandoned;
  do {
    const std::string name = FromWide(found.cFileName);
    const long pid = TemporaryOwner(name, prefix);
    if (pid <= 0 || pid == static_cast<long>(GetCurrentProcessId())) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (!ProcessRuns(pid)) abandoned.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& name : abandoned) DeleteFileW(ToWide(folder + name).c_str());
}

// What a replacement carries over from the old file besides what the system keeps itself:
// the attributes a user sets and the creation time.
void CopyBasicInformation(HANDLE from, HANDLE to) {
  FILE_BASIC_INFO old{};
  if (!GetFileInformationByHandleEx(from, FileBasicInfo, &old, sizeof old)) return;
  FILE_BASIC_INFO now{};
  if (!GetFileInformationByHandleEx(to, FileBasicInfo, &now, sizeof now)) return;
  constexpr DWORD kCarried =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  now.CreationTime = old.CreationTime;
  now.FileAttributes = (old.FileAttributes & kCarried) != 0 ? (old.FileAttributes & kCarried) : FILE_ATTRIBUTE_NORMAL;
  (void)SetFileInformationByHandle(to, FileBasicInfo, &now, sizeof now);
}
#endif

}  // namespace

SaveContent ContentOf(std::span<const std::uint8_t> bytes) {
  SaveContent content;
  content.size = bytes.size();
  content.next = [bytes](std::uint64_t offset, std::size_t max, std::span<const std::uint8_t>& block) {
    block = bytes.subspan(static_cast<std::size_t>(offset), std::min<std::size_t>(max, bytes.size() - static_cast<std::size_t>(offset)));
    return 0;
  };
  return content;
}

long SystemPositionedWrite(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
#ifdef _WIN32
  // The offset goes with the write: no shared file position.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), data,
                 static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30)), &written, &at)) {
    errno = LastErrno();
    return -1;
  }
  return static_cast<long>(written);
#else
  return static_cast<long>(::pwrite(fd, data, size, static_cast<off_t>(offset)));
#endif
}

FileWriteResult WriteFileAtomically(const SavePlan& plan, std::span<const std::uint8_t> bytes,
                                    const ChunkWriter& writer) {
  return WriteFileAtomically(plan, ContentOf(bytes), writer);
}

FileWriteResult WriteFileInPlace(const SavePlan& plan, std::span<const std::uint8_t> bytes,
                                 const ChunkWriter& writer) {
  return WriteFileInPlace(plan, ContentOf(bytes), writer);
}

FileWriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteFileAtomically(path, bytes, SystemWrite);
}

FileWriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                                    const ChunkWriter& writer) {
  const SavePlan plan = PlanSave(path, bytes.size());
  if (plan.way == SaveWay::Refused) return plan.refusal;
  return WriteFileAtomically(plan, bytes, writer);
}

#ifdef _WIN32
FileWriteResult WriteFileAtomically(const SavePlan& plan, const SaveContent& content, const ChunkWriter& writer) {
  FileWriteResult failure;
  Handle old;
  if (plan.identity) {
    if (!OpenPlannedFile(plan, FILE_READ_ATTRIBUTES | GENERIC_READ, old, failure)) return failure;
    if (!LockForSave(old.get())) return Failure("lock", plan.target, errno);
    // Locked, the name may have gone to a save that held the lock before.
    if (!NameLeadsTo(plan.target, plan.identity)) return NotTheFile(plan.target);
  } else if (!NameLeadsTo(plan.target, std::nullopt)) {
    return Failure("create", plan.target, EEXIST);  // a file appeared since the plan
  }

  RemoveLeftovers(plan.target);
  const std::string folder = DirectoryOf(plan.target);
  std::string temp;
  Handle created;
  for (int attempt = 0; attempt < 100 && !created.valid(); ++attempt) {
    temp = folder + "\\" + TemporaryName(plan.target);
    // Shared with no one until it is in place.
    created.Reset(CreateFileW(ToWide(temp).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!created.valid() && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return Failure("create temporary file in", folder, LastErrno());
  }
  if (!created.valid()) return Failure("create temporary file in", folder, EEXIST);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(created.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    created.Reset();
    DeleteFileW(ToWide(temp).c_str());
    return Failure("create temporary file in", folder, EMFILE);
  }
  const HANDLE h = created.Release();  // now the descriptor's

  bool contentFailed = false;
  int err = WriteContent(fd, content, writer, contentFailed);
  const char* step = "write";
  if (err == 0 && plan.identity) CopyBasicInformation(old.get(), h);
  if (err == 0 && !FlushFileBuffers(h)) {
    err = LastErrno();
    step = "flush";
  }
  if (_close(fd) != 0 && err == 0) {
    err = errno;
    step = "close";
  }
  bool replaced = false;
  if (err == 0) {
    // The last look before the replacement: a file put there meanwhile is not written over.
    const std::wstring from = ToWide(temp);
    const std::wstring to = ToWide(plan.target);
    if (!NameLeadsTo(plan.target, plan.identity)) {
      replaced = plan.identity.has_value();
      err = plan.identity ? ESTALE : EEXIST;
      step = plan.identity ? "check" : "create";
    } else if (plan.identity ? !ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                             REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS |
                                                 REPLACEFILE_IGNORE_ACL_ERRORS,
                                             nullptr, nullptr)
                             // No replacing flag: something put there meanwhile stays.
                             : !MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
      err = LastErrno();
      step = "replace";
    }
  }
  if (err != 0) {
    DeleteFileW(ToWide(temp).c_str());
    if (contentFailed) return ContentFailure(plan.target, err);
    return replaced ? NotTheFile(plan.target) : Failure(step, plan.target, err);
  }
  // The identity the name has now: a replacement may keep the old file's number.
  FileIdentity written;
  bool known = false;
  if (const Handle now(OpenName(plan.target, FILE_READ_ATTRIBUTES)); now.valid()) {
    BY_HANDLE_FILE_INFORMATION info{};
    known = InformationOf(now.get(), info, written);
  }
  return Written(known ? std::optional<FileIdentity>(written) : std::nullopt);
}
#else
FileWriteResult WriteFileAtomically(const SavePlan& plan, const SaveContent& content, const ChunkWriter& writer) {
  FileWriteResult failure;
  Descriptor dir;
  if (!OpenFolder(plan, dir, failure)) return failure;
  const std::string name = NameOf(plan.target);
  Descriptor old;
  struct stat oldStat {};
  if (plan.identity) {
    if (!OpenPlannedFile(plan, dir.get(), O_RDONLY, old, failure)) return failure;
    if (!LockForSave(old.get())) return Failure("lock", plan.target, errno);
    // Locked, the name may have gone to a save that held the lock before.
    if (!NameLeadsTo(dir.get(), name, plan.identity)) return NotTheFile(plan.target);
    if (::fstat(old.get(), &oldStat) != 0) return Failure("open", plan.target, errno);
  } else if (!NameLeadsTo(dir.get(), name, std::nullopt)) {
    return Failure("create", plan.target, EEXIST);  // a file appeared since the plan
  }

  RemoveLeftovers(dir.get(), plan.target);
  std::string temp;
  Descriptor fd;
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    temp = TemporaryName(plan.target);
    // No access for others from the first moment: the final mode comes once it is ours.
    fd.Reset(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0 && errno != EEXIST) return Failure("create temporary file in", DirectoryOf(plan.target), errno);
  }
  if (fd.get() < 0) return Failure("create temporary file in", DirectoryOf(plan.target), EEXIST);

  bool contentFailed = false;
  int err = WriteContent(fd.get(), content, writer, contentFailed);
  const char* step = "write";
  // The owner, attributes and mode come once the bytes are in: until then the file is this
  // user's alone. Best effort: a file system without modes or a non-root user may refuse
  // these. The owner goes first (a change of owner clears set-id bits), the mode last.
  if (err == 0 && plan.identity) {
    (void)::fchown(fd.get(), oldStat.st_uid, oldStat.st_gid);
    CopyExtendedAttributes(old.get(), fd.get());
    (void)::fchmod(fd.get(), oldStat.st_mode & 07777);
  } else if (err == 0) {
    (void)::fchmod(fd.get(), NewFileMode());
  }
  if (err == 0 && ::fsync(fd.get()) != 0) {
    err = errno;
    step = "flush";
  }
  const std::optional<FileIdentity> written = IdentityOf(fd.get());
  if (::close(fd.Release()) != 0 && err == 0) {
    err = errno;
    step = "close";
  }
  bool replaced = false;
  if (err == 0) {
    // The last look before the rename: a file put there meanwhile is not written over.
    if (!NameLeadsTo(dir.get(), name, plan.identity)) {
      replaced = plan.identity.has_value();
      err = plan.identity ? ESTALE : EEXIST;
      step = plan.identity ? "check" : "create";
    } else if ((plan.identity ? ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str())
                              : PutNew(dir.get(), temp, name)) != 0) {
      err = errno;
      step = "replace";
    }
  }
  if (err != 0) {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    if (contentFailed) return ContentFailure(plan.target, err);
    return replaced ? NotTheFile(plan.target) : Failure(step, plan.target, err);
  }
  // Make the rename itself durable; the data is already safe either way.
  (void)::fsync(dir.get());
  return Written(written);
}
#endif

SavePlan PlanSave(const std::string& path, std::uint64_t size, const std::optional<FileIdentity>& loaded) {
  SavePlan plan;
  if (path.empty()) {
    plan.refusal = Failure("open", path, ENOENT);
    return plan;
  }
  plan.target = path;
#ifdef _WIN32
  // Saving through a symbolic link or junction writes the file it leads to, not the link.
  const std::wstring given = ToWide(path);
  const DWORD attributes = GetFileAttributesW(given.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const Handle h(CreateFileW(given.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = 0;
    if (h.valid()) {
      n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
      if (n >= final.size()) {
        final.resize(n + 1);
        n = GetFinalPathNameByHandleW(h.get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
      }
    }
    if (n == 0 || n >= final.size()) {
      plan.refusal = loaded ? NotTheFile(path) : Failure("resolve", path, LastErrno());
      return plan;
    }
    final.resize(n);
    // "\\?\C:\..." names the same file as "C:\..."; the short form reads better in messages.
    if (final.starts_with(L"\\\\?\\") && final.size() > 6 && final[5] == L':') final.erase(0, 4);
    plan.target = FromWide(final);
    plan.throughLink = true;
  }
  const std::string& target = plan.target;
  const std::string dir = DirectoryOf(target);
  int err = 0;
  const Handle file(OpenName(target, FILE_READ_ATTRIBUTES));
  if (!file.valid()) {
    // A new file: it can only be made in the folder, and then nothing is there to damage.
    const int missing = LastErrno();
    if (loaded && missing == ENOENT) {
      plan.refusal = NotTheFile(target);  // the loaded file is gone
    } else if (missing != ENOENT) {
      plan.refusal = Failure("open", target, missing);
    } else if (!MayCreateIn(dir, err)) {
      plan.refusal = Failure("create", target, err);
    } else {
      plan.way = SaveWay::Replace;
    }
    return plan;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FileIdentity identity;
  if (!InformationOf(file.get(), info, identity)) {
    plan.refusal = Failure("open", target, LastErrno());
    return plan;
  }
  if (loaded && (!IsPlainFile(file.get(), info) || !SameFile(identity, *loaded))) {
    plan.refusal = NotTheFile(target);
    return plan;
  }
  if (!IsPlainFile(file.get(), info)) {
    plan.refusal = Failure("open", target, EINVAL);
    return plan;
  }
  // The read-only attribute is the user's "do not write", kept as it is.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    plan.refusal = Failure("open", target, EACCES);
    return plan;
  }
  if (const Handle writable(OpenName(target, GENERIC_WRITE)); !writable.valid()) {
    plan.refusal = Failure("open", target, LastErrno());
    return plan;
  }
  plan.identity = identity;
  plan.way = SaveWay::InPlace;
  ULARGE_INTEGER free{};
  if (!MayCreateIn(dir, err)) {
    plan.reason = InPlaceReason::FolderNotWritable;
  } else if (info.nNumberOfLinks > 1) {
    plan.reason = InPlaceReason::HardLinks;  // a new file would part the names
  } else if (GetDiskFreeSpaceExW(ToWide(dir).c_str(), &free, nullptr, nullptr) &&
             free.QuadPart < size + (std::uint64_t{1} << 16)) {
    plan.reason = InPlaceReason::NoRoom;  // old and new must fit side by side until the replacement
  } else {
    plan.way = SaveWay::Replace;
  }
  return plan;
#else
  // Saving through a link writes the file it points to, not the link.
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
      plan.refusal = loaded ? NotTheFile(path) : Failure("resolve", path, errno);
      return plan;
    }
    plan.target = real;
    plan.throughLink = true;
    std::free(real);
  }
  const std::string& target = plan.target;
  const std::string dir = DirectoryOf(target);
  struct stat old {};
  if (::lstat(target.c_str(), &old) != 0) {
    // A new file: it can only be made in the folder, and then nothing is there to damage.
    const int missing = errno;
    if (loaded && missing == ENOENT) {
      plan.refusal = NotTheFile(target);  // the loaded file is gone
      return plan;
    }
    if (missing != ENOENT) {
      plan.refusal = Failure("open", target, missing);
      return plan;
    }
    if (!MayWrite(dir, W_OK | X_OK)) {
      plan.refusal = Failure("create", target, errno);
      return plan;
    }
    plan.way = SaveWay::Replace;
    return plan;
  }
  if (loaded && (!S_ISREG(old.st_mode) || !SameFile(IdentityOf(old), *loaded))) {
    plan.refusal = NotTheFile(target);
    return plan;
  }
  if (!S_ISREG(old.st_mode)) {
    plan.refusal = Failure("open", target, EINVAL);
    return plan;
  }
  if (!MayWrite(target, W_OK)) {
    plan.refusal = Failure("open", target, errno);
    return plan;
  }
  plan.identity = IdentityOf(old);
  plan.way = SaveWay::InPlace;
  struct statvfs fs {};
  const bool root = ::geteuid() == 0;
  if (!MayWrite(dir, W_OK | X_OK)) {
    plan.reason = InPlaceReason::FolderNotWritable;
  } else if (old.st_nlink > 1) {
    plan.reason = InPlaceReason::HardLinks;  // a new file would part the names
  } else if (!root && (old.st_uid != ::geteuid() || !InOwnGroups(old.st_gid))) {
    plan.reason = InPlaceReason::Ownership;  // a new file would belong to this user
  } else if (::statvfs(dir.c_str(), &fs) == 0 &&
             static_cast<std::uint64_t>(root ? fs.f_bfree : fs.f_bavail) * fs.f_frsize <
                 size + 2 * static_cast<std::uint64_t>(fs.f_bsize)) {
    plan.reason = InPlaceReason::NoRoom;  // old and new must fit side by side until the rename
  } else {
    plan.way = SaveWay::Replace;
  }
  return plan;
#endif
}

FileWriteResult WriteFileInPlace(const std::string& path, std::span<const std::uint8_t> bytes) {
  const SavePlan plan = PlanSave(path, bytes.size());
  if (plan.way == SaveWay::Refused) return plan.refusal;
  return WriteFileInPlace(plan, bytes, SystemWrite);
}

FileWriteResult WriteFileInPlace(const SavePlan& plan, const SaveContent& content, const ChunkWriter& writer) {
#ifdef _WIN32
  FileWriteResult failure;
  Handle file;
  if (!OpenPlannedFile(plan, GENERIC_WRITE | FILE_READ_ATTRIBUTES, file, failure)) return failure;
  if (!LockForSave(file.get())) return Failure("lock", plan.target, errno);
  int err = 0;
  const char* step = "write";
  LARGE_INTEGER oldSize{};
  if (!GetFileSizeEx(file.get(), &oldSize)) {
    err = LastErrno();
    step = "open";
  }
  // The clusters are had before the first byte changes: a full disk leaves the file as it was.
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = static_cast<LONGLONG>(content.size);
  if (err == 0 && static_cast<std::uint64_t>(oldSize.QuadPart) < content.size &&
      !SetFileInformationByHandle(file.get(), FileAllocationInfo, &room, sizeof room)) {
    const int reserve = LastErrno();
    if (reserve == ENOSPC) {
      err = reserve;
      step = "reserve room for";
    }
  }
  const int fd = err == 0 ? _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY) : -1;
  if (err == 0 && fd < 0) {
    err = EMFILE;
    step = "open";
  }
  if (fd >= 0) (void)file.Release();  // now the descriptor's
  bool contentFailed = false;
  if (err == 0) err = WriteContent(fd, content, writer, contentFailed);
  if (contentFailed) step = "read data for";
  if (err == 0) {
    const errno_t resized = _chsize_s(fd, static_cast<__int64>(content.size));
    if (resized != 0) {
      err = resized;
      step = "truncate";
    }
  }
  if (err == 0 && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
    err = LastErrno();
    step = "flush";
  }
  if (fd >= 0 && _close(fd) != 0 && err == 0) {
    err = errno;
    step = "close";
  }
  if (err != 0) {
    FileWriteResult r = Failure(step, plan.target, err);
    r.contentFailed = contentFailed;
    return r;
  }
  return Written(plan.identity);
#else
  FileWriteResult failure;
  Descriptor dir;
  if (!OpenFolder(plan, dir, failure)) return failure;
  Descriptor fd;
  if (!OpenPlannedFile(plan, dir.get(), O_WRONLY, fd, failure)) return failure;
  if (!LockForSave(fd.get())) return Failure("lock", plan.target, errno);
  struct stat old {};
  int err = 0;
  const char* step = "write";
  if (::fstat(fd.get(), &old) != 0) {
    err = errno;
    step = "open";
  }
#ifdef __linux__
  // The blocks are had before the first byte changes: a full disk leaves the file as it was.
  if (err == 0 && static_cast<std::uint64_t>(old.st_size) < content.size &&
      ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size)) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    err = errno;
    step = "reserve room for";
  }
#endif
  bool contentFailed = false;
  if (err == 0) err = WriteContent(fd.get(), content, writer, contentFailed);
  if (contentFailed) step = "read data for";
  if (err == 0 && ::ftruncate(fd.get(), static_cast<off_t>(content.size)) != 0) {
    err = errno;
    step = "truncate";
  }
  if (err == 0 && ::fsync(fd.get()) != 0) {
    err = errno;
    step = "flush";
  }
  const std::optional<FileIdentity> written = IdentityOf(fd.get());
  if (::close(fd.Release()) != 0 && err == 0) {
    err = errno;
    step = "close";
  }
  if (err != 0) {
    FileWriteResult r = Failure(step, plan.target, err);
    r.contentFailed = contentFailed;
    return r;
  }
  return Written(written);
#endif
}

FileWriteResult PatchFileInPlace(const SavePlan& plan, std::span<const ByteRun> runs, const FileIdentity& expected,
                                 const PositionedWriter& writer) {
  FileWriteResult failure;
#ifdef _WIN32
  Handle file;
  if (!OpenPlannedFile(plan, GENERIC_WRITE | FILE_READ_ATTRIBUTES, file, failure)) return failure;
  if (!LockForSave(file.get())) return Failure("lock", plan.target, errno);
  FileIdentity now;
  if (!CurrentOf(file.get(), now)) return Failure("open", plan.target, LastErrno());
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) return Failure("open", plan.target, EMFILE);
  (void)file.Release();  // now the descriptor's
#else
  Descriptor dir;
  if (!OpenFolder(plan, dir, failure)) return failure;
  Descriptor file;
  if (!OpenPlannedFile(plan, dir.get(), O_WRONLY, file, failure)) return failure;
  if (!LockForSave(file.get())) return Failure("lock", plan.target, errno);
  const int fd = file.get();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failure("open", plan.target, errno);
  const FileIdentity now = IdentityOf(st);
#endif
  // The runs fit the bytes as loaded or last saved: a file another program wrote since
  // would get a mixture, and a run past its end would grow it. Nothing is written then.
  bool stale = !SameFile(now, expected) || now.size != expected.size || now.modifiedNs != expected.modifiedNs;
  for (const ByteRun& run : runs)
    stale = stale || run.offset > static_cast<std::uint64_t>(now.size) ||
            run.bytes.size() > static_cast<std::uint64_t>(now.size) - run.offset;
  int err = stale ? kSourceChanged : 0;
  const char* step = "write";
  for (auto run = runs.begin(); err == 0 && run != runs.end(); ++run) {
    std::span<const std::uint8_t> left = run->bytes;
    std::uint64_t at = run->offset;
    while (err == 0 && !left.empty()) {
      const long n = writer(fd, left.data(), left.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        err = n < 0 && errno != 0 ? errno : ENOSPC;
        break;
      }
      left = left.subspan(static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
    }
  }
  // The file as it is afterwards, so that the next patch can tell whether anyone else wrote it.
  std::optional<FileIdentity> written;
#ifdef _WIN32
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (!stale && err == 0 && !FlushFileBuffers(h)) {
    err = LastErrno();
    step = "flush";
  }
  if (FileIdentity after; CurrentOf(h, after)) written = after;
  if (_close(fd) != 0 && err == 0) {
#else
  if (!stale && err == 0 && ::fsync(fd) != 0) {
    err = errno;
    step = "flush";
  }
  written = IdentityOf(fd);
  if (::close(file.Release()) != 0 && err == 0) {
#endif
    err = errno;
    step = "close";
  }
  if (stale) return ContentFailure(plan.target, kSourceChanged, "check");
  return err == 0 ? Written(written) : Failure(step, plan.target, err);
}

}  // namespace tyld::platform
