#include "ascii/document_text.h"

#include <algorithm>
#include <vector>

#include "ascii/text_model.h"

namespace tyld::ascii {

DocumentText TextOfDocument(const document::DocumentBuffer& doc, const std::atomic<bool>* stop) {
  constexpr document::Offset kPiece = document::Offset{1} << 20;
  const document::Offset length = doc.Length();
  auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(kPiece, length)));
  // Each piece in turn until `see` says stop; false when a piece cannot be read.
  auto walk = [&](auto&& see) {
    for (document::Offset at = 0; at < length;) {
      if (stopped()) return false;
      const document::Offset n = std::min(kPiece, length - at);
      const std::span<std::uint8_t> bytes(piece.data(), static_cast<std::size_t>(n));
      if (doc.Read(at, bytes) != n) return false;
      if (!see(bytes)) return true;
      at += n;
    }
    return true;
  };
  // As FindNonTextByte: most texts hold no byte that may refuse them, and a binary file
  // has one early; only then are the characters walked.
  bool mayRefuse = false;
  if (!walk([&](std::span<const std::uint8_t> bytes) { return !(mayRefuse = TextCheck::MayRefuse(bytes)); })) return {};
  std::int64_t refused = -1;
  if (mayRefuse) {
    TextCheck check;
    if (!walk([&](std::span<const std::uint8_t> bytes) { return (refused = check.Walk(bytes)) < 0; })) return {};
  }
  if (refused >= 0) return {doc.Contiguous(refused + 1), false};
  if (static_cast<std::uint64_t>(length) > kMaxTextBytes) return {{}, true};
  return {doc.Contiguous(length), false, true};
}

}  // namespace tyld::ascii
