#pragma once
// A file opened for reading at any offset (positioned reads: no shared file position, so
// several threads may read at once). The document reads its bytes through this on demand.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#ifndef _WIN32
struct stat;
#endif

namespace tyld::platform {

// What tells one file from another, and whether it changed: a save checks it before it
// writes to a path.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

#ifndef _WIN32
// The identity a stat of the file gives (the reader and the save writer both compare it).
FileIdentity IdentityFromStat(const struct ::stat& st);
#endif

class PositionedFile {
 public:
  // Opens a regular file (UTF-8 path) for reading; null, with errno's text in `error`, when
  // it cannot be opened or is no regular file (a pipe or device would block or never end).
  static std::unique_ptr<PositionedFile> Open(const std::string& path, std::string* error = nullptr);
  ~PositionedFile();
  PositionedFile(const PositionedFile&) = delete;
  PositionedFile& operator=(const PositionedFile&) = delete;

  // The size when opened.
  [[nodiscard]] std::int64_t Size() const { return identity_.size; }
  [[nodiscard]] const FileIdentity& Identity() const { return identity_; }
  // The size now (another program may have changed it); -1 when it cannot be had.
  [[nodiscard]] std::int64_t CurrentSize() const;
  // The file's identity, size and modification time now; false when they cannot be had.
  [[nodiscard]] bool Current(FileIdentity& identity) const;
  // Reads up to out.size() bytes at `offset`: the count read (fewer at the file's end,
  // also when it got shorter since), or -1 when the system refuses the read.
  [[nodiscard]] std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const;
  // Where data may start at or after `offset`: the bytes before it are a hole the system
  // knows of (they read 0). `offset` itself where the system cannot tell; the file's size
  // when only a hole follows.
  [[nodiscard]] std::int64_t NextData(std::int64_t offset) const;

 private:
  explicit PositionedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
  FileIdentity identity_;
};

// The same file (device and inode), whatever happened to its content since.
[[nodiscard]] inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The identity of the file at `path` now (a symbolic link followed); false when it is gone.
bool IdentityOf(const std::string& path, FileIdentity& identity);

}  // namespace tyld::platform
