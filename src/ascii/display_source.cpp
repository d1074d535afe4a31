#include "ascii/display_source.h"

#include <algorithm>
#include <cstring>

#include "ascii/display_encoding.h"

namespace tyld::ascii {
namespace {

// Where the bytes' last line ends (after its LF character), 0 when no line ends in them:
// an LF byte, or in UTF-16 (the bytes starting at a code unit) the unit 0x000A.
std::size_t LineEnd(std::span<const std::uint8_t> bytes, std::optional<platform::TextEncoding> encoding) {
  using platform::TextEncoding;
  if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
    const std::size_t low = encoding == TextEncoding::Utf16Le ? 0 : 1;
    for (std::size_t unit = bytes.size() / 2; unit > 0; --unit) {
      const std::size_t at = 2 * (unit - 1);
      if (bytes[at + low] == '\n' && bytes[at + 1 - low] == 0) return at + 2;
    }
    return 0;
  }
  const auto lf = std::find(bytes.rbegin(), bytes.rend(), std::uint8_t{'\n'});
  return static_cast<std::size_t>(bytes.rend() - lf);
}

}  // namespace

DisplaySource DisplaySource::OfDocument(const document::DocumentBuffer& doc, std::int64_t from,
                                        std::optional<platform::TextEncoding> encoding) {
  DisplaySource s;
  s.doc_ = &doc;
  s.start_ = std::clamp<std::int64_t>(from, 0, doc.Length());
  s.end_ = doc.Length();
  if (encoding != platform::TextEncoding::ShiftJis) s.encoding_ = encoding;
  if ((encoding == platform::TextEncoding::Utf16Le || encoding == platform::TextEncoding::Utf16Be) &&
      !doc.ShownNulWritten())
    s.realNulAt_ = doc.ShownNulAt();
  return s;
}

DisplaySource DisplaySource::OfText(std::string text) {
  DisplaySource s;
  s.end_ = static_cast<std::int64_t>(text.size());
  s.text_ = std::make_shared<const std::string>(std::move(text));
  return s;
}

std::int64_t DisplaySource::Read(std::int64_t at, std::span<std::uint8_t> out) const {
  if (doc_ != nullptr) {
    const std::int64_t n = doc_->Read(at, out);
    if (realNulAt_ >= at && realNulAt_ < at + n) out[static_cast<std::size_t>(realNulAt_ - at)] = 0;
    return n;
  }
  if (!text_) return -1;
  const auto n = std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), end_ - at);
  if (n <= 0) return 0;
  std::memcpy(out.data(), text_->data() + at, static_cast<std::size_t>(n));
  return n;
}

DisplaySource::Reader DisplaySource::From(std::int64_t source, std::size_t partBytes) const {
  Reader r;
  r.source_ = this;
  r.at_ = std::clamp(source, start_, end_);
  r.partStart_ = r.at_;
  r.partBytes_ = std::max<std::size_t>(partBytes, 1);
  if (encoding_) r.decoder_ = std::make_unique<platform::TextDecoder>(*encoding_);
  return r;
}

bool DisplaySource::Reader::Next(std::span<const std::uint8_t>& part, bool& last, std::int64_t& partStart) {
  const DisplaySource& s = *source_;
  const std::int64_t end = s.end_;
  partStart = partStart_ = at_;
  std::int64_t want = std::min(static_cast<std::int64_t>(partBytes_), end - at_);
  for (;;) {
    buffer_.resize(static_cast<std::size_t>(want));
    if (s.Read(at_, buffer_) != want) return false;
    last = at_ + want >= end;
    const std::size_t lineEnd = LineEnd(buffer_, s.encoding_);
    if (last || lineEnd > 0 || (s.AnyStart() && want > 8192)) {
      // Up to the last LF; a long line shown as it is goes to the row cut as it comes, the
      // cut taking what it can.
      const std::size_t used = last || lineEnd == 0 ? buffer_.size() : lineEnd;
      part = std::span<const std::uint8_t>(buffer_).first(used);
      at_ += static_cast<std::int64_t>(used);
      if (decoder_) {
        // A part ends after an LF character, so no sequence is cut; the decoder ends the
        // last one.
        converted_.clear();
        ConvertPart(*decoder_, part, last, converted_);
        part = {reinterpret_cast<const std::uint8_t*>(converted_.data()), converted_.size()};
      }
      return true;
    }
    want = std::min(want * 2, end - at_);
  }
}

}  // namespace tyld::ascii
