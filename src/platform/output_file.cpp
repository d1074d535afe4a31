/*
 * Writes a file so that the target changes only on success. Open creates a hidden temporary beside
 * the target, Write appends to it, and Commit closes it and renames it over the target. Discard,
 * which the destructor also runs, closes the temporary and removes it. A target that exists but is
 * not a regular file, such as a device or a folder, is opened and written in place with no
 * temporary. The first failure's step and errno text is kept in error_, and once it is set Write
 * refuses further data. Small helpers hide the POSIX and Windows calls behind one interface.
 */
#include "platform/output_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/file_access.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace tyld::platform {
namespace {

#ifdef _WIN32
// 1: a plain file, 0: missing, -1: something else (a device, a folder).
int KindOf(const std::string& p) {
  const DWORD a = GetFileAttributesW(ToWide(p).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return 0;
  return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ? -1 : 1;
}
std::string Resolved(const std::string& p) { return p; }
int OpenNew(const std::string& p) {
  return _wopen(ToWide(p).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
int OpenDirect(const std::string& p) { return _wopen(ToWide(p).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT); }
long WriteSome(int fd, const char* data, std::size_t n) {
  // _write takes an unsigned count, so each call is capped at 1 GiB and Write loops over the rest.
  // Example: 3 GiB takes three calls.
  return _write(fd, data, static_cast<unsigned>(n > 0x40000000u ? 0x40000000u : n));
}
int CloseFile(int fd) { return _close(fd); }
void RemoveFile(const std::string& p) { _wunlink(ToWide(p).c_str()); }
int MoveOver(const std::string& from, const std::string& to) {
  if (MoveFileExW(ToWide(from).c_str(), ToWide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  // errno is set here so that Fail reports a Windows failure in the same form as a POSIX one.
  errno = ErrnoOfWindowsError(GetLastError());
  return -1;
}
void KeepMode(int, const std::string&) {}
#else
int KindOf(const std::string& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? 1 : -1;
}
// Written through a link, as a shell's redirection does: the file it points to is replaced.
std::string Resolved(const std::string& p) {
  char buf[PATH_MAX];
  struct stat st;
  // realpath follows the whole chain of links. A dangling link makes realpath fail, so the link
  // path itself is used, and the rename then replaces the link.
  if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(p.c_str(), buf) != nullptr) return buf;
  return p;
}
int OpenNew(const std::string& p) { return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
int OpenDirect(const std::string& p) { return ::open(p.c_str(), O_WRONLY | O_CLOEXEC); }
long WriteSome(int fd, const char* data, std::size_t n) { return ::write(fd, data, n); }
int CloseFile(int fd) { return ::close(fd); }
void RemoveFile(const std::string& p) { ::unlink(p.c_str()); }
int MoveOver(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }
// A replaced file keeps its permission bits; a new one has the umask's.
void KeepMode(int fd, const std::string& target) {
  struct stat st;
  // The mask 07777 copies the permission, setuid, setgid and sticky bits but not the file type; a
  // failure here is ignored.
  if (::stat(target.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
}
#endif

std::string FolderOf(const std::string& path) {
  // The folder keeps its trailing separator, so a name can be appended directly; a path with no
  // separator gives an empty folder. Example: "out/page.txt" gives a temporary named
  // "out/.page.txt.tyld-render-" followed by eight random characters.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937_64 random{std::random_device{}()};
  std::string suffix(8, 'X');
  // sizeof counts the terminating NUL, so the minus 1 leaves the 62 letters and digits.
  for (char& c : suffix) c = kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Fail(const char* step) {
  // Only the first failure is kept, and errno must still hold that failing call's code when Fail
  // runs.
  if (error_.empty()) error_ = std::string(step) + ": " + std::strerror(errno);
}

void OutputFile::Discard() {
  // fd_ and temporary_ are cleared, so a second Discard does nothing. After a successful rename
  // temporary_ is already empty, so the committed file is not removed.
  if (fd_ >= 0) CloseFile(fd_);
  fd_ = -1;
  if (!temporary_.empty()) RemoveFile(temporary_);
  temporary_.clear();
}

bool OutputFile::Open(const std::string& path) {
  Discard();
  // A reused object forgets its earlier error and discards any file it still held open.
  error_.clear();
  target_ = Resolved(path);
  const int kind = KindOf(target_);
  // A kind of 0 (missing) or 1 (regular file) goes through a temporary; only a kind of -1 is
  // written in place.
  if (kind < 0) {
    fd_ = OpenDirect(target_);
    if (fd_ < 0) Fail("open");
    return fd_ >= 0;
  }
  // Hidden beside the target, so the rename stays on one file system.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string temporary = FolderOf(target_);
    temporary += '.';
    temporary += NameOf(target_);
    temporary += ".tyld-render-";
    temporary += RandomSuffix();
    fd_ = OpenNew(temporary);
    if (fd_ >= 0) temporary_ = temporary;
    else if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    Fail("create");
    return false;
  }
  // Only an existing target has a mode to copy.
  if (kind > 0) KeepMode(fd_, target_);
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  // After a failure, Write stores nothing further, so a caller can check once at Commit.
  if (fd_ < 0 || !error_.empty()) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const long n = WriteSome(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that stores nothing without an error is reported as a full disk.
      if (n == 0) errno = ENOSPC;
      Fail("write");
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  // fd_ is cleared before the close, so the Discard below cannot close the same descriptor again.
  fd_ = -1;
  // Some file systems report a full disk only when the file is closed.
  if (CloseFile(fd) != 0) Fail("close");
  // After any error the rename is skipped, which leaves the target untouched, and Discard removes
  // the temporary. For an in-place target temporary_ is empty, so Commit only closes the file.
  if (error_.empty() && !temporary_.empty()) {
    if (MoveOver(temporary_, target_) != 0) Fail("rename");
    else temporary_.clear();
  }
  Discard();
  return error_.empty();
}

}  // namespace tyld::platform
