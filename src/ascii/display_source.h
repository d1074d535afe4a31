#pragma once
// Where the ASCII screen's rows are cut from, read a part at a time from any checkpoint on:
// the document's bytes shown as they are, its text in another encoding converted a part at
// a time, or a text held whole (a decoded mail). Nothing of the document is held beyond a part.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/document_buffer.h"
#include "platform/text_decoder.h"
#include "platform/text_encoding.h"

namespace tyld::ascii {

class DisplaySource {
 public:
  // Nothing to show.
  DisplaySource() = default;
  // The document's bytes [from, its end): shown as they are (no encoding, or Shift-JIS), or
  // converted from `encoding`. The document must outlive the source and every reader.
  static DisplaySource OfDocument(const document::DocumentBuffer& doc, std::int64_t from,
                                  std::optional<platform::TextEncoding> encoding);
  // A text made for the screen, held by the source.
  static DisplaySource OfText(std::string text);

  [[nodiscard]] bool Empty() const { return end_ <= start_; }
  // Where the shown bytes start and end in the source.
  [[nodiscard]] std::int64_t Start() const { return start_; }
  [[nodiscard]] std::int64_t End() const { return end_; }
  // A part may start anywhere (the bytes are shown as they are); a converted part starts at
  // a line start only.
  [[nodiscard]] bool AnyStart() const { return !encoding_; }
  [[nodiscard]] bool Converted() const { return encoding_.has_value(); }
  // The rows are cut from the document's own bytes as they are.
  [[nodiscard]] bool ShowsDocument() const { return doc_ != nullptr && !encoding_; }

  // Reads [at, at + out.size()) of a source shown as it is: the count read, -1 when
  // unreadable.
  [[nodiscard]] std::int64_t ReadShown(std::int64_t at, std::span<std::uint8_t> out) const {
    return AnyStart() ? Read(at, out) : -1;
  }

  // Reads the display bytes a part at a time from a source offset (the start, or a
  // checkpoint's).
  class Reader {
   public:
    // The next part: it ends after an LF, or is the last, or ends inside a long line, for
    // the row cut to take up to a piece start (see Consumed). `partStart` is its source
    // offset, -1 for a converted part that starts inside a line. False when the bytes
    // cannot be read.
    bool Next(std::span<const std::uint8_t>& part, bool& last, std::int64_t& partStart);
    // The row cut took `n` bytes of the last part: the next part starts after them. (A
    // converted part is taken whole but for the rest of a line cut for its length.)
    void Consumed(std::size_t n);

   private:
    friend class DisplaySource;
    const DisplaySource* source_ = nullptr;
    std::int64_t at_ = 0;
    std::int64_t partStart_ = 0;
    std::size_t partBytes_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::string converted_;
    std::string carry_;        // converted text the cut left, for the next part
    bool insideLine_ = false;  // the last converted part ended inside a line
    std::unique_ptr<platform::TextDecoder> decoder_;  // of a converted source
  };
  // `partBytes`: how much a part reads (tests make it small to cut lines across parts).
  [[nodiscard]] Reader From(std::int64_t source, std::size_t partBytes = std::size_t{64} << 10) const;

 private:
  // Reads [at, at + out.size()) of the source: the count read, -1 when unreadable.
  std::int64_t Read(std::int64_t at, std::span<std::uint8_t> out) const;

  const document::DocumentBuffer* doc_ = nullptr;
  std::shared_ptr<const std::string> text_;
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  std::optional<platform::TextEncoding> encoding_;  // of a converted source
  // The document's final 0x00, shown as 0x1A, which UTF-16 reads as the 0x00 it is (half
  // of a code unit, no end-of-file mark); -1 when none is.
  std::int64_t realNulAt_ = -1;
};

}  // namespace tyld::ascii
