#pragma once
// What the text model builds from while it still needs the document in one block: the
// text check runs over the document a piece at a time first, so a file it refuses (any
// binary file, of any size) is never copied; only a text is.
#include <atomic>
#include <cstdint>
#include <span>

#include "document/document_buffer.h"

namespace tyld::ascii {

struct DocumentText {
  // The document's bytes, or for a refused one its bytes up to the refused byte (the model
  // refuses them at the same place).
  std::span<const std::uint8_t> bytes;
  bool tooLarge = false;  // a text longer than the model holds: nothing to build from
  bool checked = false;   // the bytes passed the text check (see TextModelOptions::TextChecked)
};

// Empty (and not too large) when `stop` turned true meanwhile or the bytes cannot be had.
DocumentText TextOfDocument(const document::DocumentBuffer& doc, const std::atomic<bool>* stop = nullptr);

}  // namespace tyld::ascii
