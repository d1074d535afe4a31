/*
 * Opens a regular file read-only and reads it at any offset. ReadOnlyFile owns the descriptor and
 * closes it through Close, whether from the destructor, a move assignment or a failed open. It
 * records the size and the device-and-file identity seen at open, and IdentityOf gets that
 * identity on each system.
 */
#include "platform/read_only_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tyld::platform {

#ifdef _WIN32
std::optional<FileIdentity> IdentityOf(int fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  // The 64-bit file index is built from two 32-bit halves: high 1 and low 2 give 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

namespace {
int OpenForReading(const std::string& utf8) {
  // Measures the UTF-16 length first, then converts into a buffer of that size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return _wopen(w.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
}  // namespace
#else
std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
#endif

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
#ifdef _WIN32
  fd_ = OpenForReading(path);
#else
  // Non-blocking, so that a pipe put in the file's place cannot hang the open.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
#endif
  // A failed open leaves fd_ negative, which Close treats as nothing to close.
  if (fd_ < 0) return;
  struct stat st {};
  const std::optional<FileIdentity> identity = IdentityOf(fd_);
  // Anything but a regular file, or a descriptor whose stat or identity cannot be had, is closed
  // again, so the object ends with no file.
  if (::fstat(fd_, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG || !identity) {
    Close();
    return;
  }
  size_ = static_cast<std::int64_t>(st.st_size);
  identity_ = *identity;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), identity_(other.identity_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  // Moving onto itself would close the descriptor it then takes back.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    identity_ = other.identity_;
  }
  return *this;
}

void ReadOnlyFile::Close() {
  if (fd_ < 0) return;
#ifdef _WIN32
  _close(fd_);
#else
  ::close(fd_);
#endif
  fd_ = -1;
}

std::int64_t ReadOnlyFile::ReadAt(std::int64_t offset, std::uint8_t* out, std::int64_t count) const {
  // One call reads at most 1 GiB, as read(2) does not take much more at once.
  constexpr std::int64_t kMost = std::int64_t{1} << 30;
  std::int64_t done = 0;
  while (done < count) {
    // A count of 2.5 GiB is read as 1, 1 and 0.5 GiB, fewer if the file ends first.
    const std::int64_t want = count - done < kMost ? count - done : kMost;
#ifdef _WIN32
    // This path moves the descriptor's file position and then reads from there.
    if (_lseeki64(fd_, offset + done, SEEK_SET) < 0) return -1;
    const long n = _read(fd_, out + done, static_cast<unsigned>(want));
#else
    const ssize_t n = ::pread(fd_, out + done, static_cast<std::size_t>(want), static_cast<off_t>(offset + done));
#endif
    // An interrupted read is retried at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // the file ends here
    done += n;
  }
  return done;
}

}  // namespace tyld::platform
