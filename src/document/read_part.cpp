#include <algorithm>

#include "document/document_buffer.h"

namespace tyld::document {

bool DocumentBuffer::ReadPart(std::int64_t offset, std::int64_t count) {
  const std::int64_t begin = std::max<std::int64_t>(offset, 0);
  const std::int64_t end = std::min<std::int64_t>(offset + count, DocLength);
  if (begin >= end) return true;
  if (Reading()) return false;  // the block is the reader's
  // Only the file loaded: a name that now leads to another file gives nothing.
  const platform::ReadOnlyFile file(DocFullPath);
  if (!file.IsOpen() || !loadedFile_ || file.Identity() != *loadedFile_) return false;
  const std::int64_t got = file.ReadAt(begin, DocData.data() + begin, end - begin);
  // The final 0x00 is shown as 0x1A, as after a whole load.
  if (ShownNulAt >= begin && ShownNulAt < begin + got && !ShownNulWritten)
    DocData[static_cast<std::size_t>(ShownNulAt)] = 0x1A;
  return got >= 0;
}

}  // namespace tyld::document
