#pragma once
// Which bytes the ASCII screen shows of a document (the document itself, its text in
// another encoding converted, or the decoded mail) and the UTF-8 conversion.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ascii/text_model_options.h"
#include "platform/text_decoder.h"
#include "platform/text_encoding.h"

namespace tyld::ascii {

// How a newly loaded document is shown: decoded for ".eml" (any case), else not a mail.
MailView EmlModeForExtension(std::string_view docExt);

// What the screen shows of a document: the document itself (Shift-JIS), its text in
// another encoding converted (`text`: the document, or what follows its byte-order mark),
// or the decoded mail.
struct DisplayChoice {
  enum class Kind { AsIs, Converted, Mail } kind = Kind::AsIs;
  platform::TextEncoding encoding = platform::TextEncoding::ShiftJis;
  std::span<const std::uint8_t> text;
  [[nodiscard]] bool Utf8() const { return kind == Kind::Converted && encoding == platform::TextEncoding::Utf8; }
  // UTF-16 is the one encoding whose text bytes are not ASCII where its characters are.
  [[nodiscard]] bool Utf16() const {
    return kind == Kind::Converted &&
           (encoding == platform::TextEncoding::Utf16Le || encoding == platform::TextEncoding::Utf16Be);
  }
};

// The encoding asked for (options.Encoding), else the detected one: a byte-order mark, an
// HTML file declaring UTF-8 anywhere, then (not for a mail) DetectEncoding over the
// start. A decoded mail stays decoded unless an encoding other than Shift-JIS is asked for.
DisplayChoice ChooseDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options);
// The same from the document's start `doc`, told whether the whole of it (an HTML file,
// read apart) declares UTF-8.
DisplayChoice ChooseDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options, bool declaresUtf8);
// An HTML file whose charset the choice reads (no encoding asked for).
bool ReadsHtmlCharset(const TextModelOptions& options);
// Whether HTML text declares its charset UTF-8 ("charset=utf-8", quoted or not, any case).
bool HtmlDeclaresUtf8(std::span<const std::uint8_t> doc);

// How many of a document's first bytes ChooseDisplay needs to choose as it does from all
// `length` of them: all for an HTML file (its charset may be declared anywhere), else the
// detection's bytes and one byte more (which tells the detection that the document goes on).
std::size_t DisplayChoiceBytes(std::size_t length, const TextModelOptions& options);

// The converted or decoded text of a choice; false when the document is shown as it is.
bool ConvertDisplay(const DisplayChoice& choice, std::span<const std::uint8_t> doc, const TextModelOptions& options,
                    std::string& converted);

// The bytes the screen shows when they are not the document itself (converted or the
// decoded mail); false when the document is shown as it is.
bool ConvertForDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options, std::string& converted);

// The converted part [part) of a choice's text: UTF-8 keeps its bad bytes as they are (so
// Shift-JIS lines in a UTF-8 file stay readable), the other encodings go through `decoder`
// ("・" per bad sequence). `last` ends the text.
void ConvertPart(platform::TextDecoder& decoder, std::span<const std::uint8_t> part, bool last, std::string& out);

// UTF-8 to the display form: each converted character becomes its CP932 code (one or two
// bytes) or the substitute "・"; bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ToDisplay(std::span<const std::uint8_t> utf8);

}  // namespace tyld::ascii
