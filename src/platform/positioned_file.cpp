#include "platform/positioned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tyld::platform {
namespace {

FileIdentity IdentityFrom(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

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
  file->identity_ = IdentityFrom(st);
  return file;
}

PositionedFile::~PositionedFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t PositionedFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const {
  if (offset < 0) return -1;
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return got > 0 ? static_cast<std::int64_t>(got) : -1;
    if (n == 0) break;  // the file ends here now
    got += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(got);
}

std::int64_t PositionedFile::CurrentSize() const {
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity = IdentityFrom(st);
  return true;
}

}  // namespace tyld::platform
