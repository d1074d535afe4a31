/*
 * Opens an existing regular file read-only and reads it at explicit offsets, with one
 * implementation for Windows and one for POSIX systems. Open refuses directories, pipes and
 * devices. It records the file's identity at that moment: device, inode, size and modification
 * time in nanoseconds. Current reads the identity again from the open descriptor and IdentityOf
 * reads it from a path, so the two can be compared to see whether the file changed or the path now
 * names another file. Reads never use a shared file position, and NextData skips holes only where
 * the system reports them.
 */
#include "platform/positioned_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/file_access.h"
#else
#include <unistd.h>
#endif

namespace tyld::platform {

#ifdef _WIN32
namespace {

// The volume and file index tell files apart as device and inode do.
bool IdentityFromHandle(HANDLE h, FileIdentity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  id.device = info.dwVolumeSerialNumber;
  // The two 32-bit halves are joined, e.g. high 1 and low 2 give 0x100000002.
  id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  // The write time is in 100-nanosecond units counted from 1601, so this value compares only with
  // others made by this function.
  id.modifiedNs = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                            info.ftLastWriteTime.dwLowDateTime) * 100;
  return true;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

std::unique_ptr<PositionedFile> PositionedFile::Open(const std::string& path, std::string* error) {
  const std::wstring wide = ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A directory gets the message "not a regular file". When the attributes cannot be read,
  // CreateFileW below reports the system's error.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (error != nullptr) *error = "not a regular file";
    return nullptr;
  }
  // Others may go on writing, renaming or removing the file meanwhile, as on Linux.
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = std::strerror(ErrnoOfWindowsError(GetLastError()));
    return nullptr;
  }
  FileIdentity identity;
  // FILE_TYPE_DISK leaves out pipes and character devices such as the console.
  if (GetFileType(h) != FILE_TYPE_DISK || !IdentityFromHandle(h, identity)) {
    if (error != nullptr) *error = "not a regular file";
    CloseHandle(h);
    return nullptr;
  }
  // Once this succeeds, the descriptor owns the handle and _close releases both. On failure the
  // handle is still ours, so it is closed here.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(EMFILE);
    CloseHandle(h);
    return nullptr;
  }
  std::unique_ptr<PositionedFile> file(new PositionedFile(fd));
  file->identity_ = identity;
  return file;
}

PositionedFile::~PositionedFile() {
  // Closing the descriptor also closes the Windows handle it wraps.
  if (fd_ >= 0) _close(fd_);
}

// Returns the bytes read, which is fewer than the span only at the end of the file or after an
// error. It returns -1 for a negative offset or when an error comes before any byte.
std::int64_t PositionedFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const {
  if (offset < 0) return -1;
  const HANDLE h = HandleOf(fd_);
  std::size_t got = 0;
  while (got < out.size()) {
    // Each read names its offset: no shared file position.
    const auto at = static_cast<std::uint64_t>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = out.size() - got;
    // ReadFile takes a DWORD count, so each request is capped at 1 GiB; 3 GiB left takes three
    // reads.
    const DWORD want = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!ReadFile(h, out.data() + got, want, &n, &where)) {
      // A synchronous read at or past the end, given an offset, fails with ERROR_HANDLE_EOF.
      if (GetLastError() == ERROR_HANDLE_EOF) break;  // the file ends here now
      return got > 0 ? static_cast<std::int64_t>(got) : -1;
    }
    if (n == 0) break;
    got += n;
  }
  return static_cast<std::int64_t>(got);
}

// Holes of sparse files are not looked for here: every byte may be data.
std::int64_t PositionedFile::NextData(std::int64_t offset) const { return offset; }

std::int64_t PositionedFile::CurrentSize() const {
  LARGE_INTEGER size{};
  return GetFileSizeEx(HandleOf(fd_), &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
}

bool PositionedFile::Current(FileIdentity& identity) const { return IdentityFromHandle(HandleOf(fd_), identity); }

// FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened as well, so its identity can be read.
bool IdentityOf(const std::string& path, FileIdentity& identity) {
  // Only the attributes are asked for; a link is followed as on Linux.
  const HANDLE h = CreateFileW(ToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityFromHandle(h, identity);
  CloseHandle(h);
  return known;
}

#else
// e.g. 2 s and 5 ns become 2000000005.
FileIdentity IdentityFromStat(const struct ::stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

std::unique_ptr<PositionedFile> PositionedFile::Open(const std::string& path, std::string* error) {
  // Non-blocking only for the open itself: a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error != nullptr) *error = S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<PositionedFile> file(new PositionedFile(fd));
  file->identity_ = IdentityFromStat(st);
  return file;
}

PositionedFile::~PositionedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t PositionedFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const {
  if (offset < 0) return -1;
  std::size_t got = 0;
  while (got < out.size()) {
    // pread neither uses nor moves the descriptor's position.
    const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    // An interrupted call is retried without counting anything.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return got > 0 ? static_cast<std::int64_t>(got) : -1;
    if (n == 0) break;  // the file ends here now
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

std::int64_t PositionedFile::NextData(std::int64_t offset) const {
#ifdef SEEK_DATA
  // lseek moves the descriptor's position, which nothing here uses: reads name their offset.
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
  // The result is never before the offset asked for.
  if (at >= 0) return std::max<std::int64_t>(at, offset);
  // e.g. offset 4096 in an 8192-byte file that ends in a hole gives 8192; an offset past the end
  // gives itself.
  if (errno == ENXIO) return std::max(offset, CurrentSize());  // only a hole follows (or the end)
#endif
  // With other errors, or without SEEK_DATA, the offset is treated as data.
  return offset;
}

// Returns -1 when fstat fails.
std::int64_t PositionedFile::CurrentSize() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool PositionedFile::Current(FileIdentity& identity) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  identity = IdentityFromStat(st);
  return true;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity = IdentityFromStat(st);
  return true;
}

#endif

}  // namespace tyld::platform
