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

// Where the last UTF-8 sequence of the bytes starts (a lead or ASCII byte among the last
// four), so that a part cut there cuts no character; the end when there is none.
std::size_t Utf8SequenceStart(std::span<const std::uint8_t> bytes) {
  for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back)
    if ((bytes[bytes.size() - back] & 0xC0) != 0x80) return bytes.size() - back;
  return bytes.size();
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
  // A converted part that goes on with the text left over from the last one starts inside a
  // line, at no source offset of its own: no checkpoint goes there.
  partStart = partStart_ = carry_.empty() && !insideLine_ ? at_ : -1;
  std::int64_t want = std::min(static_cast<std::int64_t>(partBytes_), end - at_);
  for (;;) {
    buffer_.resize(static_cast<std::size_t>(want));
    if (s.Read(at_, buffer_) != want) return false;
    last = at_ + want >= end;
    const std::size_t lineEnd = LineEnd(buffer_, s.encoding_);
    // A line too long to read whole: a converted one is converted in parts too, cut where
    // a character ends.
    const bool longLine = s.encoding_ && lineEnd == 0 && static_cast<std::size_t>(want) >= partBytes_ * 16;
    if (last || lineEnd > 0 || (s.AnyStart() && want > 8192) || longLine) {
      // Up to the last LF; a long line shown as it is goes to the row cut as it comes, the
      // cut taking what it can.
      std::size_t used = last || lineEnd == 0 ? buffer_.size() : lineEnd;
      if (longLine && !last && s.encoding_ == platform::TextEncoding::Utf8) used = Utf8SequenceStart(buffer_);
      part = std::span<const std::uint8_t>(buffer_).first(used);
      at_ += static_cast<std::int64_t>(used);
      if (decoder_) {
        // A part ends after an LF character or where a character ends, so no sequence is
        // cut; the decoder ends the last one.
        converted_ = std::move(carry_);
        carry_.clear();
        ConvertPart(*decoder_, part, last, converted_);
        part = {reinterpret_cast<const std::uint8_t*>(converted_.data()), converted_.size()};
        insideLine_ = longLine && !last;
      }
      return true;
    }
    want = std::min(want * 2, end - at_);
  }
}

void DisplaySource::Reader::Consumed(std::size_t n) {
  if (source_->AnyStart()) {
    at_ = partStart_ + static_cast<std::int64_t>(n);
  } else if (n < converted_.size()) {
    carry_.assign(converted_, n);  // the rest of a long line, for the next part
  }
}

}  // namespace tyld::ascii
