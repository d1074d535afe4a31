#pragma once
// Whether a document can be shown as text at all: the control bytes that refuse it, found
// over whole characters (a trail byte may be anything).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tyld::ascii {

// Position of the first byte that makes the document unfit for text display, or -1 (also
// when `stop` turned true meanwhile: the caller checks it).
std::int64_t FindNonTextByte(std::span<const std::uint8_t> doc, const std::atomic<bool>* stop = nullptr);

// The text check of FindNonTextByte a piece at a time, for data not held in one block:
// pieces go in in order; each call gives the refused byte's offset in the data, or -1.
class TextCheck {
 public:
  // The quick look: whether the piece holds a byte that may refuse the text at all.
  static bool MayRefuse(std::span<const std::uint8_t> piece);
  // The walk over whole characters, from the data's start.
  std::int64_t Walk(std::span<const std::uint8_t> piece);

 private:
  std::int64_t at_ = 0;    // data offset of the next piece
  std::size_t skip_ = 0;   // the piece's first byte ends a pair begun before it
};

}  // namespace tyld::ascii
