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
  // Those bytes, all control bytes, as bits (1 << byte).
  static std::uint32_t RefusingControls();
  // The walk over whole characters, from the data's start.
  std::int64_t Walk(std::span<const std::uint8_t> piece);

 private:
  std::int64_t at_ = 0;    // data offset of the next piece
  std::size_t skip_ = 0;   // the piece's first byte ends a pair begun before it
};

// The same check for UTF-16 text (its bytes are no characters): the code units the
// conversion turns into refusing control bytes. Pieces go in in order from a text starting
// at an even offset, each of even size but the last; each call gives the refused unit's
// offset in the data, or -1.
class Utf16TextCheck {
 public:
  explicit Utf16TextCheck(bool littleEndian) : littleEndian_(littleEndian) {}
  std::int64_t Walk(std::span<const std::uint8_t> piece);

 private:
  bool littleEndian_;
  std::int64_t at_ = 0;
};

}  // namespace tyld::ascii
