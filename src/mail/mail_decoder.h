#pragma once
// Turns a saved mail (.eml) into Shift-JIS display text with CR LF line ends: header
// fields unfolded onto one line each with their encoded words and file names decoded,
// text parts decoded by transfer encoding and charset (an HTML part that is not an
// alternative to plain text shown as its text), everything else passed through line
// by line.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mail/charset.h"
#include "mail/text_lines.h"

namespace tyld::mail {

// Hashes boundaries and the lines compared with them alike, without copying the lines.
struct BoundaryHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// PartKind
inline constexpr int kPartNone = 0;
inline constexpr int kPartText = 1;
inline constexpr int kPartMultipart = 2;
inline constexpr int kPartImage = 3;
inline constexpr int kPartOther = 9;

// TransferEncoding
inline constexpr int kEncodingNone = 0;
inline constexpr int kEncodingQuotedPrintable = 1;
inline constexpr int kEncodingBase64 = 2;
inline constexpr int kEncoding7bit = 7;
inline constexpr int kEncoding8bit = 8;
inline constexpr int kEncodingOther = 9;

// Where a text part's decoded body stands in the output.
struct TextBody {
  std::size_t Offset = 0;
  std::size_t Length = 0;
};

// A header block that starts a part: the mail's, one after an opening boundary line, or
// an embedded message's.
struct MailPart {
  std::size_t First = 0;  // offset of its first line in the mail with CR LF line ends
  std::size_t End = 0;    // offset of the line after it (its empty line, when it has a body)
  std::int32_t Parent = -1;   // the multipart or message part holding this one
  std::int32_t Charset = -1;  // index of its charset's name in CharsetNames(); -1: none named
  std::uint8_t Kind = kPartNone;
  std::uint8_t Encoding = kEncodingNone;
  bool HasBody = false;
  bool Embedded = false;    // message/rfc822: the body starts with another header
  bool Plain = false;       // text/plain
  bool Html = false;        // text/html
  bool Alternative = false;  // multipart/alternative
  bool HasPlain = false;    // a multipart with a text/plain part somewhere inside
  bool HtmlAsText = false;
};

class MailDecoder {
 public:
  // Decodes a whole mail; the result replaces the previous one. Gives up when `stop`
  // turns true meanwhile (it is read for every line and part): false, and nothing
  // decoded. Its memory stays within a few times the mail's size: nothing is kept per
  // line.
  bool Decode(std::string_view raw, const std::atomic<bool>* stop = nullptr);

  const std::string& Output() const { return output_; }
  std::string TakeOutput() { return std::move(output_); }
  // The multipart boundaries in the order their headers occur.
  const std::vector<std::string>& Boundaries() const { return boundaries_; }
  // The decoded body of each text part, in the order of the parts.
  const std::vector<TextBody>& TextBodies() const { return bodies_; }
  // Charsets named in the mail that cannot be converted, each once (the first few dozen).
  const std::vector<std::string>& UnknownCharsets() const { return charsets_.UnknownNames(); }
  // The parts with a header, in the order they occur.
  const std::vector<MailPart>& Parts() const { return parts_; }
  const std::vector<std::string>& CharsetNames() const { return charsetNames_; }

 private:
  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }
  bool MarkParts();
  void ChooseHtmlText();
  bool Emit();
  void Abandon();

  // The line starting at offset p of the mail (below its size).
  TextLine LineFrom(std::size_t p) const;
  std::string_view Text(const TextLine& line) const {
    return std::string_view(input_).substr(line.start, line.length);
  }
  int MatchBoundary(std::string_view line) const;
  void AddBoundary(std::string_view value, int owner);
  std::size_t FieldEnd(std::size_t first, std::size_t end) const;
  std::string Unfolded(std::size_t first, std::size_t last) const;
  std::string_view CharsetName(const MailPart& part) const;
  void EmitRaw(std::string_view text);
  void EmitDecoded(std::string_view text);
  void EmitField(std::string_view field);
  void AppendConverted(std::string& out, const Charset& charset, std::string_view name, std::string_view bytes);
  std::size_t EmitPart(const MailPart& part);
  std::size_t EmitTextBody(const MailPart& part);
  void AddBody(std::size_t offset);

  const std::atomic<bool>* stop_ = nullptr;
  std::string input_;
  std::string output_;
  std::string scratch_;
  std::vector<std::string> boundaries_;
  std::vector<int> boundaryOwner_;  // the part that declared each boundary
  // boundary -> k, the last one wins; lookups take the line's view as it is
  std::unordered_map<std::string, int, BoundaryHash, std::equal_to<>> boundaryIndex_;
  std::vector<MailPart> parts_;
  std::vector<std::string> charsetNames_;
  std::vector<TextBody> bodies_;
  MailCharsets charsets_;
};

// The decoded display text of a mail file's bytes; empty when `stop` turned true meanwhile.
std::string DecodeMail(std::string_view raw, const std::atomic<bool>* stop = nullptr);

}  // namespace tyld::mail
