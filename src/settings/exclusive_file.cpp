#include "settings/exclusive_file.h"

#include <cerrno>

#include "platform/file_access.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tyld::settings {

ExclusiveFile::~ExclusiveFile() { Close(); }

#ifndef _WIN32
namespace {
// A regular file with one name: a second name (a hard link) may be another user's file
// that a write of the defaults would cut.
bool IsPlainFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }
}  // namespace
#endif

#ifdef _WIN32

ExclusiveFile::OpenResult ExclusiveFile::Open(const std::string& utf8Path) {
  Close();
  const std::wstring wide = platform::ToWide(utf8Path);
  // Judged before opening too, so a folder or device is never opened.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return OpenResult::NotRegularFile;
  // Without sharing: a second opener (another instance) finds the file busy. A reparse point
  // (link, junction) is opened as itself, never followed, and then refused below.
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? OpenResult::Busy : OpenResult::Failed;
  // A plain file with one name, as on Linux: a second name may be another user's file.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      info.nNumberOfLinks != 1) {
    CloseHandle(h);
    return OpenResult::NotRegularFile;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return OpenResult::Failed;
  }
  fd_ = fd;
  return OpenResult::Opened;
}

std::int64_t ExclusiveFile::Size() const {
  if (fd_ < 0) return -1;
  struct _stat64 st;
  return _fstat64(fd_, &st) == 0 ? st.st_size : -1;
}

std::size_t ExclusiveFile::ReadAtStart(void* buffer, std::size_t n) {
  if (fd_ < 0 || _lseeki64(fd_, 0, SEEK_SET) != 0) return 0;
  const int got = _read(fd_, buffer, static_cast<unsigned>(n));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t ExclusiveFile::WriteAtStart(const void* buffer, std::size_t n) {
  if (fd_ < 0 || _lseeki64(fd_, 0, SEEK_SET) != 0) return 0;
  const int put = _write(fd_, buffer, static_cast<unsigned>(n));
  return put > 0 ? static_cast<std::size_t>(put) : 0;
}

bool ExclusiveFile::Resize(std::int64_t n) { return fd_ >= 0 && _chsize_s(fd_, n) == 0; }

void ExclusiveFile::Close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

#else

ExclusiveFile::OpenResult ExclusiveFile::Open(const std::string& utf8Path) {
  Close();
  // Judged before opening too, so a device is never opened (opening one may act on it).
  struct stat st;
  if (::lstat(utf8Path.c_str(), &st) == 0 && !IsPlainFile(st)) return OpenResult::NotRegularFile;
  // O_NOFOLLOW: a link planted under the name is refused, not followed to its target;
  // O_NONBLOCK: a pipe swapped in meanwhile does not hang the open.
  const int fd = ::open(utf8Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return errno == ELOOP || errno == EISDIR || errno == ENXIO ? OpenResult::NotRegularFile : OpenResult::Failed;
  // What was opened decides, whatever the name pointed to a moment before.
  OpenResult result = OpenResult::Opened;
  if (::fstat(fd, &st) != 0) result = OpenResult::Failed;
  else if (!IsPlainFile(st)) result = OpenResult::NotRegularFile;
  // Without sharing: a second opener (another instance) finds the file locked.
  else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) result = errno == EWOULDBLOCK ? OpenResult::Busy : OpenResult::Failed;
  if (result != OpenResult::Opened) {
    ::close(fd);
    return result;
  }
  fd_ = fd;
  return result;
}

std::int64_t ExclusiveFile::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

namespace {

// Repeats a positional transfer until n bytes are done or it stops; the count done.
template <class Transfer>
std::size_t Whole(std::size_t n, Transfer transfer) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = transfer(done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

std::size_t ExclusiveFile::ReadAtStart(void* buffer, std::size_t n) {
  if (fd_ < 0) return 0;
  auto* p = static_cast<char*>(buffer);
  return Whole(n, [&](std::size_t at, std::size_t count) {
    return ::pread(fd_, p + at, count, static_cast<off_t>(at));
  });
}

std::size_t ExclusiveFile::WriteAtStart(const void* buffer, std::size_t n) {
  if (fd_ < 0) return 0;
  const auto* p = static_cast<const char*>(buffer);
  return Whole(n, [&](std::size_t at, std::size_t count) {
    return ::pwrite(fd_, p + at, count, static_cast<off_t>(at));
  });
}

bool ExclusiveFile::Resize(std::int64_t n) { return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(n)) == 0; }

void ExclusiveFile::Close() {
  if (fd_ >= 0) ::close(fd_);  // also drops the lock
  fd_ = -1;
}

#endif

}  // namespace tyld::settings
