#pragma once
// Which encoding a text is in, judged from its first bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/text_encoding.h"

namespace tyld::platform {

// How much of a document detection reads. 64 KB holds thousands of characters, far more
// than the statistics need to settle, and is read in well under a millisecond however
// large the file is; a declaration or escape sequence further in is not looked for.
inline constexpr std::size_t kDetectionBytes = 64 * 1024;

struct DetectedEncoding {
  TextEncoding encoding = TextEncoding::ShiftJis;
  std::size_t bomSize = 0;  // bytes of byte-order mark to skip before converting
  friend bool operator==(const DetectedEncoding&, const DetectedEncoding&) = default;
};

// The encoding of a document from its first bytes `head` (kDetectionBytes or fewer);
// `whole` tells that head is all of the document, so a sequence cut at its end is bad
// rather than cut by the prefix. The evidence, strongest first: a byte-order mark, a
// charset the text declares (HTML/XML or a coding line) and is valid in, ISO-2022-JP
// escape sequences, the zero bytes of UTF-16, then byte statistics. Shift-JIS is the
// answer whenever the evidence is not clear, so Shift-JIS text is never converted.
DetectedEncoding DetectEncoding(std::span<const std::uint8_t> head, bool whole);

}  // namespace tyld::platform
