#include "mail/mail_decoder.h"

#include <algorithm>
#include <cstring>

#include "mail/ascii_case.h"
#include "mail/content_field.h"
#include "mail/header_line.h"
#include "mail/html_text.h"
#include "mail/text_lines.h"
#include "mail/transfer_decoding.h"
#include "platform/codepage.h"

namespace tyld::mail {
namespace {

// "Name:" with a field name of printable ASCII, as header fields start.
bool IsFieldStart(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] > 0x20 && line[i] < 0x7F && line[i] != ':') ++i;
  return i > 0 && i < line.size() && line[i] == ':';
}

bool IsField(std::string_view field, std::string_view name) {
  return StartsWithNoCase(field, name) && field.size() > name.size() && field[name.size()] == ':';
}

int KindOf(std::string_view type) {
  if (type.empty()) return kPartNone;
  if (type.starts_with("text/") || type == "text") return kPartText;
  if (type.starts_with("multipart/")) return kPartMultipart;
  if (type.starts_with("image/")) return kPartImage;
  return kPartOther;
}

int EncodingOf(std::string_view value) {
  value = Trim(value);
  std::size_t end = 0;
  while (end < value.size() && !IsBlank(value[end]) && value[end] != ';' && value[end] != '(') ++end;
  const std::string_view word = value.substr(0, end);
  auto is = [&](std::string_view name) { return EqualsNoCase(word, name); };
  if (is("quoted-printable")) return kEncodingQuotedPrintable;
  if (is("base64")) return kEncodingBase64;
  if (is("7bit")) return kEncoding7bit;
  if (is("8bit")) return kEncoding8bit;
  return kEncodingOther;
}

// Base64 data lines: the alphabet, padding and white space only.
bool IsBase64Line(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || IsBlank(c);
  });
}

// ASCII without an encoded word's start or a pair of escapes: decoding keeps it as it is.
// Most lines of a mail are such; telling so costs one look at each byte.
bool IsPlainAscii(std::string_view text) {
  int escapes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((static_cast<unsigned char>(c) & 0x80) != 0) return false;
    if (c == '\x1b' && ++escapes > 1) return false;
    if (c == '=' && i + 1 < text.size() && text[i + 1] == '?') return false;
  }
  return true;
}

// Appends text with every line end (CR LF, LF or CR alone) made CR LF.
void AppendWithCrLf(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    out.append(text.substr(run, i - run));
    out += "\r\n";
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    run = i + 1;
  }
  out.append(text.substr(run));
}

// Said once at the top of the decoded view when some text could not be converted.
std::string UnknownCharsetNote(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 5; ++i) {
    if (i > 0) list += "、";
    for (const char c : names[i].substr(0, 40)) list += (c > 0x20 && c < 0x7F) ? c : '?';
  }
  if (names.size() > 5) list += "、…";
  return platform::codepage::FromUtf8("変換できない文字コードがあります（" + list +
                                      "）。その部分は元のバイトのまま表示しています。") +
         "\r\n";
}

}  // namespace

bool MailDecoder::Decode(std::string_view raw, const std::atomic<bool>* stop) {
  stop_ = stop;
  output_.clear();
  boundaries_.clear();
  boundaryOwner_.clear();
  boundaryIndex_.clear();
  parts_.clear();
  charsetNames_.clear();
  bodies_.clear();
  charsets_.Clear();
  // Files saved with LF alone (or CR alone) read like the usual CR LF ones.
  input_.clear();
  if (Stopped()) return false;
  input_.reserve(raw.size() + raw.size() / 32 + 2);
  AppendWithCrLf(input_, raw);
  output_.reserve(input_.size() + 1024);
  if (!MarkParts()) {
    Abandon();
    return false;
  }
  ChooseHtmlText();
  if (!Emit() || Stopped()) {
    Abandon();
    return false;
  }
  if (!UnknownCharsets().empty()) {
    const std::string note = UnknownCharsetNote(UnknownCharsets());
    output_.insert(0, note);
    for (TextBody& body : bodies_) body.Offset += note.size();
  }
  return true;
}

// What a stopped decoding leaves: nothing, and its memory given back.
void MailDecoder::Abandon() {
  std::string().swap(input_);
  std::string().swap(output_);
  std::vector<MailPart>().swap(parts_);
  bodies_.clear();
}

// The mail's line ends are all CR LF by now.
TextLine MailDecoder::LineFrom(std::size_t p) const {
  const std::size_t n = input_.size();
  const char* data = input_.data();
  // Short lines end before a call to memchr would have returned.
  const std::size_t near = std::min(n, p + 16);
  std::size_t end = p;
  while (end < near && data[end] != '\r') ++end;
  if (end == near && end < n) {
    const void* cr = std::memchr(data + end, '\r', n - end);
    end = cr == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
  }
  return {p, end - p, std::min(end + 2, n)};
}

void MailDecoder::AddBoundary(std::string_view value, int owner) {
  if (value.empty()) return;
  boundaries_.emplace_back(value);
  boundaryOwner_.push_back(owner);
  boundaryIndex_[boundaries_.back()] = static_cast<int>(boundaries_.size());
}

int MailDecoder::MatchBoundary(std::string_view line) const {
  if (boundaryIndex_.empty() || !line.starts_with("--")) return 0;
  line.remove_prefix(2);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.ends_with("--")) {
    const auto it = boundaryIndex_.find(line.substr(0, line.size() - 2));
    if (it != boundaryIndex_.end()) return -it->second;
  }
  const auto it = boundaryIndex_.find(line);
  return it != boundaryIndex_.end() ? it->second : 0;
}

// A header field runs over the lines that continue it (starting with a space or a
// tab). Only a line that is a field takes continuations, so indented text in a block
// that is no header keeps its lines. Offsets of lines in, offset of the line after out.
std::size_t MailDecoder::FieldEnd(std::size_t first, std::size_t end) const {
  const TextLine line = LineFrom(first);
  std::size_t last = line.next;
  if (!IsFieldStart(Text(line))) return last;
  while (last < end) {
    const TextLine next = LineFrom(last);
    const std::string_view text = Text(next);
    if (text.empty() || !IsBlank(text.front())) break;
    last = next.next;
  }
  return last;
}

std::string MailDecoder::Unfolded(std::size_t first, std::size_t last) const {
  std::string field;
  for (std::size_t k = first; k < last;) {
    const TextLine line = LineFrom(k);
    field += Text(line);
    k = line.next;
  }
  return field;
}

std::string_view MailDecoder::CharsetName(const MailPart& part) const {
  return part.Charset < 0 ? std::string_view() : charsetNames_[static_cast<std::size_t>(part.Charset)];
}

// Walks the parts: a header block starts the mail, follows each opening boundary line
// and starts the body of an embedded message; it runs to the first empty line. Its
// Content-Type and Content-Transfer-Encoding count wherever they stand in it. Lines
// outside header blocks keep no classification, so header-like text in a body changes
// nothing; a block that never reaches an empty line has no body to decode. An empty
// block is no part: it has nothing to show or hold.
bool MailDecoder::MarkParts() {
  const std::size_t n = input_.size();
  std::size_t i = 0;
  bool atHeader = true;
  int parent = -1;
  while (i < n) {
    if (Stopped()) return false;
    if (!atHeader) {
      const TextLine line = LineFrom(i);
      if (const int mark = MatchBoundary(Text(line)); mark > 0) {
        atHeader = true;
        parent = boundaryOwner_[static_cast<std::size_t>(mark - 1)];
      }
      i = line.next;
      continue;
    }
    MailPart part;
    part.First = i;
    part.Parent = parent;
    const int self = static_cast<int>(parts_.size());
    std::size_t end = i;
    bool emptyLine = false;
    while (end < n) {
      if (Stopped()) return false;
      const TextLine line = LineFrom(end);
      emptyLine = line.length == 0;
      if (emptyLine || MatchBoundary(Text(line)) != 0) break;
      end = line.next;
    }
    bool typed = false;
    for (std::size_t f = i; f < end;) {
      if (Stopped()) return false;
      const std::size_t next = FieldEnd(f, end);
      const std::string field = Unfolded(f, next);
      if (!typed && IsField(field, "Content-Type")) {
        typed = true;
        const ContentField content = ParseContentField(field);
        const std::string type = MediaType(content.head);
        part.Kind = static_cast<std::uint8_t>(KindOf(type));
        part.Embedded = type == "message/rfc822";
        part.Plain = type == "text/plain";
        part.Html = type == "text/html";
        part.Alternative = type == "multipart/alternative";
        if (const FieldParam* charset = content.Find("charset"); charset != nullptr) {
          if (const std::string_view name = Trim(charset->value); !name.empty()) {
            part.Charset = static_cast<std::int32_t>(charsetNames_.size());
            charsetNames_.emplace_back(name);
          }
        }
        if (part.Kind == kPartMultipart)
          if (const FieldParam* boundary = content.Find("boundary")) AddBoundary(boundary->value, self);
      } else if (part.Encoding == kEncodingNone && IsField(field, "Content-Transfer-Encoding")) {
        part.Encoding = static_cast<std::uint8_t>(EncodingOf(std::string_view(field).substr(26)));
      }
      f = next;
    }
    part.End = end;
    part.HasBody = end < n && emptyLine;
    if (end > i) parts_.push_back(part);
    i = end;
    atHeader = false;
    if (part.HasBody && part.Embedded) {
      i = LineFrom(end).next;  // the empty line; the embedded message's header follows
      atHeader = true;
      parent = self;
    }
  }
  return true;
}

// An HTML part is shown as its text unless it is one of the alternatives of a
// multipart/alternative that also holds plain text: then the plain part tells the text
// and the HTML keeps its markup.
void MailDecoder::ChooseHtmlText() {
  for (const MailPart& part : parts_) {
    if (!part.Plain || !part.HasBody) continue;
    // Holders come before what they hold; once one is marked, so is everything above it.
    for (int p = part.Parent; p >= 0 && !parts_[static_cast<std::size_t>(p)].HasPlain;
         p = parts_[static_cast<std::size_t>(p)].Parent)
      parts_[static_cast<std::size_t>(p)].HasPlain = true;
  }
  std::vector<bool> belowPlainAlternative(parts_.size(), false);
  for (std::size_t k = 0; k < parts_.size(); ++k) {
    MailPart& part = parts_[k];
    if (part.Parent >= 0) {
      const auto p = static_cast<std::size_t>(part.Parent);
      belowPlainAlternative[k] = belowPlainAlternative[p] || (parts_[p].Alternative && parts_[p].HasPlain);
    }
    part.HtmlAsText = part.Html && !belowPlainAlternative[k];
  }
}

void MailDecoder::EmitRaw(std::string_view text) {
  output_ += text;
  output_ += "\r\n";
}

void MailDecoder::EmitDecoded(std::string_view text) {
  if (IsPlainAscii(text)) {
    EmitRaw(text);
    return;
  }
  scratch_.clear();
  AppendDecodedHeaderLine(scratch_, text, &charsets_);
  if (std::count(scratch_.begin(), scratch_.end(), '\x1b') > 1) {
    AppendJisAsSjis(output_, scratch_);
  } else {
    output_ += scratch_;
  }
  output_ += "\r\n";
}

// One header field on one line. Content-Type and Content-Disposition show the
// parameters written in RFC 2231 form (file names above all) decoded and joined.
void MailDecoder::EmitField(std::string_view field) {
  if (!IsField(field, "Content-Type") && !IsField(field, "Content-Disposition")) {
    EmitDecoded(field);
    return;
  }
  const ContentField content = ParseContentField(field);
  if (!content.HasExtended()) {
    EmitDecoded(field);
    return;
  }
  std::string shown;
  AppendDecodedHeaderLine(shown, content.head, &charsets_);
  for (const FieldParam& param : content.params) {
    shown += "; ";
    if (!param.extended) {
      AppendDecodedHeaderLine(shown, param.written, &charsets_);
      continue;
    }
    const Charset& charset = charsets_.Get(param.charset);
    if (!charset.Known()) charsets_.NoteUnknown(param.charset);
    shown += param.name + "=\"" + charset.Convert(param.value) + "\"";
  }
  EmitRaw(shown);
}

void MailDecoder::AppendConverted(std::string& out, const Charset& charset, std::string_view name,
                                  std::string_view bytes) {
  if (!charset.Known()) charsets_.NoteUnknown(name);
  charset.Append(out, bytes);
}

void MailDecoder::AddBody(std::size_t offset) { bodies_.push_back({offset, output_.size() - offset}); }

// Emits a part's header fields, and the body of a text part; returns the offset of the
// next line.
std::size_t MailDecoder::EmitPart(const MailPart& part) {
  for (std::size_t f = part.First; f < part.End;) {
    const TextLine first = LineFrom(f);
    const std::size_t next = FieldEnd(f, part.End);
    if (next == first.next) {
      EmitField(Text(first));
    } else {
      EmitField(Unfolded(f, next));
    }
    f = next;
  }
  if (!part.HasBody || part.Kind != kPartText || part.Encoding == kEncodingOther) return part.End;
  return EmitTextBody(part);
}

std::size_t MailDecoder::EmitTextBody(const MailPart& part) {
  const std::size_t n = input_.size();
  EmitRaw({});
  std::size_t e = LineFrom(part.End).next;  // after the empty line that ends the header
  const std::string_view charsetName = CharsetName(part);
  const Charset& charset = charsets_.Get(charsetName);
  std::string text;  // the body in Shift-JIS

  std::size_t next;  // the line after the body
  bool oneMore = true;  // an empty line follows a body that was decoded as a whole
  if (part.Encoding == kEncodingBase64) {
    for (TextLine line; e < n && (line = LineFrom(e)).length == 0; e = line.next) EmitRaw({});
    // The data runs over blank lines and white space up to its padding, the boundary,
    // or a line that cannot be base64 (a footer that a list added, say).
    std::string encoded;
    next = e;
    for (std::size_t t = e; t < n;) {
      const TextLine at = LineFrom(t);
      const std::string_view line = Text(at);
      if (MatchBoundary(line) != 0) break;
      t = at.next;
      if (line.empty()) continue;
      if (!IsBase64Line(line)) break;
      encoded += line;
      next = at.next;
      if (line.find('=') != std::string_view::npos) break;
    }
    if (next == e) {
      AddBody(output_.size());
      return e;
    }
    // A body is decoded in a few steps over all of it; a stop is looked at between them.
    if (Stopped()) return n;
    const std::string bytes = DecodeBase64(encoded);
    std::string().swap(encoded);
    if (Stopped()) return n;
    if (charset.Declared()) {
      AppendConverted(text, charset, charsetName, bytes);
    } else {
      AppendUndeclared(text, bytes);
    }
  } else {
    next = e;
    while (next < n) {
      const TextLine line = LineFrom(next);
      if (MatchBoundary(Text(line)) != 0) break;
      next = line.next;
    }
    const std::string_view block = std::string_view(input_).substr(e, next - e);
    if (Stopped()) return n;
    if (part.Encoding == kEncodingQuotedPrintable) {
      const std::string bytes = DecodeQuotedPrintableBlock(block);
      if (Stopped()) return n;
      if (charset.Declared()) {
        AppendConverted(text, charset, charsetName, bytes);
      } else {
        AppendUndeclared(text, bytes);
      }
      if (!part.HtmlAsText && !Stopped()) text = ReplaceNumericReferences(text);
    } else if (charset.Declared()) {
      AppendConverted(text, charset, charsetName, block);
    } else {
      // Text whose charset nobody named: encoded words and raw UTF-8 may stand anywhere.
      AppendDecodedHeaderLine(text, block, &charsets_);
      if (Stopped()) return n;
      text = ConvertJisIfEscaped(text);
    }
    oneMore = part.Encoding != kEncodingNone;
  }
  if (Stopped()) return n;
  if (part.HtmlAsText) text = HtmlToText(text);
  if (Stopped()) return n;
  const std::size_t offset = output_.size();
  AppendWithCrLf(output_, text);
  AddBody(offset);
  if (oneMore) output_ += "\r\n";
  return next;
}

// Lines are matched with the boundaries declared before them, as when the parts were
// marked: the declarations are made again in the same order on the way.
bool MailDecoder::Emit() {
  const std::size_t n = input_.size();
  boundaryIndex_.clear();
  std::size_t declared = 0;
  std::size_t a = 0;
  std::size_t partIndex = 0;
  while (a < n) {
    if (Stopped()) return false;
    while (partIndex < parts_.size() && parts_[partIndex].First < a) ++partIndex;
    if (partIndex < parts_.size() && parts_[partIndex].First == a) {
      for (; declared < boundaries_.size() && boundaryOwner_[declared] == static_cast<int>(partIndex); ++declared)
        boundaryIndex_[boundaries_[declared]] = static_cast<int>(declared + 1);
      a = EmitPart(parts_[partIndex++]);
      continue;
    }
    const TextLine line = LineFrom(a);
    if (MatchBoundary(Text(line)) != 0) {
      EmitRaw(Text(line));
    } else {
      EmitDecoded(Text(line));
    }
    a = line.next;
  }
  return true;
}

std::string DecodeMail(std::string_view raw, const std::atomic<bool>* stop) {
  MailDecoder decoder;
  if (!decoder.Decode(raw, stop)) return {};
  return decoder.TakeOutput();
}

}  // namespace tyld::mail
