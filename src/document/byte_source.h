#pragma once
// Where the document's bytes come from: a file read on demand through a block cache, or
// bytes held in memory (pasted data, small files). Readers ask for a range; nothing holds
// a whole big file.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/byte_block.h"
#include "platform/positioned_file.h"

namespace tyld::document {

// Every position, length and count of the data.
using Offset = std::int64_t;

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads bytes [offset, offset + out.size()) into out: the count read, fewer when the data
  // ends first (a file cut short since it was opened ends where it now ends), -1 when the
  // bytes cannot be read at all. Safe to call from several threads.
  virtual Offset ReadAt(Offset offset, std::span<std::uint8_t> out) const = 0;
  // Where bytes other than 0 may start at or after `offset` (a sparse file's holes read 0).
  [[nodiscard]] virtual Offset NextData(Offset offset) const { return offset; }
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(ByteBlock bytes) : bytes_(std::move(bytes)) {}
  Offset ReadAt(Offset offset, std::span<std::uint8_t> out) const override;

 private:
  ByteBlock bytes_;
};

// A file read in blocks of kBlockBytes, the most recently used kCachedBlocks of them kept.
// A change of the file's size drops them: a file cut short reads nothing past its new end.
class FileSource final : public ByteSource {
 public:
  static constexpr Offset kBlockBytes = Offset{64} << 10;
  static constexpr std::size_t kCachedBlocks = 128;  // 8 MB

  explicit FileSource(std::unique_ptr<platform::PositionedFile> file) : file_(std::move(file)) {}
  Offset ReadAt(Offset offset, std::span<std::uint8_t> out) const override;
  [[nodiscard]] Offset NextData(Offset offset) const override { return file_->NextData(offset); }
  [[nodiscard]] const platform::FileIdentity& Identity() const { return file_->Identity(); }
  [[nodiscard]] bool Current(platform::FileIdentity& identity) const { return file_->Current(identity); }

 private:
  struct Block {
    std::vector<std::uint8_t> bytes;  // fewer than kBlockBytes at the file's (new) end
    std::list<Offset>::iterator age;
  };
  // The block at `index`, read if not cached; null when it cannot be read.
  const Block* Fetch(Offset index) const;

  std::unique_ptr<platform::PositionedFile> file_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<Offset, Block> blocks_;
  mutable std::list<Offset> ages_;  // most recent first
  mutable Offset seenSize_ = -1;    // the file's size when the cached blocks were read
};

}  // namespace tyld::document
