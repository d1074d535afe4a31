#include "ascii/display_source.h"

#include <algorithm>
#include <cstring>

#include "ascii/display_encoding.h"

namespace tyld::ascii {

DisplaySource DisplaySource::OfDocument(const document::DocumentBuffer& doc, std::int64_t from, bool utf8) {
  DisplaySource s;
  s.doc_ = &doc;
  s.start_ = std::clamp<std::int64_t>(from, 0, doc.Length());
  s.end_ = doc.Length();
  s.utf8_ = utf8;
  return s;
}

DisplaySource DisplaySource::OfText(std::string text) {
  DisplaySource s;
  s.end_ = static_cast<std::int64_t>(text.size());
  s.text_ = std::make_shared<const std::string>(std::move(text));
  return s;
}

std::int64_t DisplaySource::Read(std::int64_t at, std::span<std::uint8_t> out) const {
  if (doc_ != nullptr) return doc_->Read(at, out);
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
    const auto lf = std::find(buffer_.rbegin(), buffer_.rend(), std::uint8_t{'\n'});
    if (last || lf != buffer_.rend() || (s.AnyStart() && want > 8192)) {
      // Up to the last LF; a long line shown as it is goes to the row cut as it comes, the
      // cut taking what it can.
      const std::size_t used = last || lf == buffer_.rend() ? buffer_.size() : static_cast<std::size_t>(buffer_.rend() - lf);
      part = std::span<const std::uint8_t>(buffer_).first(used);
      at_ += static_cast<std::int64_t>(used);
      if (s.utf8_) {
        // A part ends after an LF, so no UTF-8 sequence is cut.
        converted_ = Utf8ToDisplay(part);
        part = {reinterpret_cast<const std::uint8_t*>(converted_.data()), converted_.size()};
      }
      return true;
    }
    want = std::min(want * 2, end - at_);
  }
}

}  // namespace tyld::ascii
