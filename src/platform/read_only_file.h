#pragma once
// A data file opened for reading, with what identifies it on its file system: a later save
// compares that with the file its name then leads to, so it never writes another one.
#include <cstdint>
#include <optional>
#include <string>

namespace tyld::platform {

// Device and inode (volume and file index on Windows) of a file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file open on `fd`; none when it cannot be had.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(int fd);

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  // Opens `path` (UTF-8, links followed) when it is a regular file; IsOpen() tells.
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // Size and identity when opened.
  [[nodiscard]] std::int64_t Size() const { return size_; }
  [[nodiscard]] const FileIdentity& Identity() const { return identity_; }
  // Reads up to `count` bytes at `offset` into `out`: the bytes read, fewer only where the
  // file ends, -1 on an error.
  std::int64_t ReadAt(std::int64_t offset, std::uint8_t* out, std::int64_t count) const;

 private:
  void Close();
  int fd_ = -1;
  std::int64_t size_ = 0;
  FileIdentity identity_;
};

}  // namespace tyld::platform
