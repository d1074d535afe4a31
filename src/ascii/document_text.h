#pragma once
// What the text model builds from: the text check runs over the document a piece at a time
// first, so a file it refuses (any binary file, of any size) is never copied; a text shown
// as it is is then read a part at a time, and only a converted one is copied whole.
#include <atomic>
#include <cstdint>
#include <span>

#include "ascii/text_model.h"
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

// How the model of a document is built: from the document a part at a time (a text shown
// as it is or converted from UTF-8, checked already), or from TextOfDocument's block (a
// mail decoded, an HTML file).
struct DocumentReading {
  bool inParts = false;
  bool utf8 = false;         // in parts: converted from UTF-8
  document::Offset from = 0;  // in parts: where the shown bytes start (after a byte-order mark)
  DocumentText text;         // when not in parts
};
DocumentReading ReadForModel(const document::DocumentBuffer& doc, const TextModelOptions& options);
bool BuildModelFromReading(TextModel& model, const document::DocumentBuffer& doc, const DocumentReading& reading,
                           const TextModelOptions& options, std::size_t partBytes = std::size_t{4} << 20);

// Builds the model of the document; what BuildTextModel gives. A text shown as it is or
// converted from UTF-8 (the choice made from its start: no mail, no HTML) is read
// `partBytes` at a time and never held whole; any other document is built from
// TextOfDocument.
bool BuildModelOfDocument(TextModel& model, const document::DocumentBuffer& doc, const TextModelOptions& options,
                          std::size_t partBytes = std::size_t{4} << 20);

}  // namespace tyld::ascii
