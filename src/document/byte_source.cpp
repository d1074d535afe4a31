/*
 * Serves byte ranges from a memory buffer or from a file through a cache of fixed-size blocks.
 * FileSource::ReadAt holds the mutex while it copies block by block via Fetch, which moves a hit
 * to the front of ages_ or reads the block and evicts the oldest. Each block stores the ages_
 * iterator of its own index, so the map and the list must change together.
 */
#include "document/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tyld::document {

// With 10 bytes held, offset 7 and a 5-byte out give 3; offset 10 gives 0.
Offset MemorySource::ReadAt(Offset offset, std::span<std::uint8_t> out) const {
  const auto size = static_cast<Offset>(bytes_.size());
  if (offset < 0) return -1;
  if (offset >= size) return 0;
  const auto n = static_cast<std::size_t>(std::min<Offset>(size - offset, static_cast<Offset>(out.size())));
  if (n > 0) std::memcpy(out.data(), bytes_.data() + offset, n);
  return static_cast<Offset>(n);
}

const FileSource::Block* FileSource::Fetch(Offset index) const {
  if (const auto it = blocks_.find(index); it != blocks_.end()) {
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return &it->second;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kBlockBytes));
  // A short read is kept as it is, so the file's last block holds fewer than kBlockBytes.
  const Offset got = file_->ReadAt(index * kBlockBytes, bytes);
  if (got < 0) return nullptr;
  bytes.resize(static_cast<std::size_t>(got));
  if (blocks_.size() >= kCachedBlocks) {
    blocks_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(index);
  Block& block = blocks_[index];
  block.bytes = std::move(bytes);
  block.age = ages_.begin();
  return &block;
}

Offset FileSource::ReadAt(Offset offset, std::span<std::uint8_t> out) const {
  if (offset < 0) return -1;
  // Reads bigger than the cache (a search, a save) go straight to the file: they would
  // only push out the blocks the pages shown need.
  if (static_cast<Offset>(out.size()) > kBlockBytes * 4) return file_->ReadAt(offset, out);
  const std::lock_guard lock(mutex_);
  // A changed size empties the cache, so no block read before the file was cut is served.
  if (const Offset now = file_->CurrentSize(); now != seenSize_) {
    blocks_.clear();
    ages_.clear();
    seenSize_ = now;
  }
  Offset done = 0;
  const auto want = static_cast<Offset>(out.size());
  while (done < want) {
    const Offset at = offset + done;
    const Block* block = Fetch(at / kBlockBytes);
    if (block == nullptr) return done > 0 ? done : -1;
    const Offset inBlock = at % kBlockBytes;
    const Offset have = static_cast<Offset>(block->bytes.size()) - inBlock;
    if (have <= 0) break;  // the file ends here
    const Offset n = std::min(have, want - done);
    std::memcpy(out.data() + done, block->bytes.data() + inBlock, static_cast<std::size_t>(n));
    done += n;
    // A short block is the file's end; going round again would only fetch past it.
    if (static_cast<Offset>(block->bytes.size()) < kBlockBytes) break;
  }
  return done;
}

}  // namespace tyld::document
