#pragma once
// Which bytes the ASCII screen shows of a document (the document itself, its UTF-8 text
// converted, or the decoded mail) and the UTF-8 detection and conversion.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ascii/text_model_options.h"

namespace tyld::ascii {

// How a newly loaded document is shown: decoded for ".eml" (any case), else not a mail.
MailView EmlModeForExtension(std::string_view docExt);

// What the screen shows of a document: the document itself, the UTF-8 text `utf8` (the
// document, or what follows its byte-order mark) converted, or the decoded mail.
struct DisplayChoice {
  enum class Kind { AsIs, Utf8, Mail } kind = Kind::AsIs;
  std::span<const std::uint8_t> utf8;
};

DisplayChoice ChooseDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options);

// How many of a document's first bytes ChooseDisplay needs to choose as it does from all
// `length` of them: all for an HTML file (its charset may be declared anywhere), else the
// UTF-8 probe and one byte more (which tells the probe that the document goes on).
std::size_t DisplayChoiceBytes(std::size_t length, const TextModelOptions& options);

// The converted or decoded text of a choice; false when the document is shown as it is.
bool ConvertDisplay(const DisplayChoice& choice, std::span<const std::uint8_t> doc, const TextModelOptions& options,
                    std::string& converted);

// The bytes the screen shows when they are not the document itself: the UTF-8 conversion
// (byte-order mark, forced, an HTML file declaring UTF-8, or a file that looks like UTF-8)
// or the decoded mail. Returns
// false when the document is shown as it is; utf8Applied tells whether UTF-8 was converted.
bool ConvertForDisplay(std::span<const std::uint8_t> doc, const TextModelOptions& options,
                       std::string& converted, std::int32_t& utf8Applied);

// How much of a document the UTF-8 detection reads: enough for a sure answer, cheap on
// big files.
inline constexpr std::size_t kUtf8ProbeBytes = 64 * 1024;

// True when the start of the document (kUtf8ProbeBytes) is well-formed UTF-8 with at least
// one multi-byte character and is not as plausibly Shift-JIS.
bool LooksLikeUtf8(std::span<const std::uint8_t> doc);

// UTF-8 to the display form: each converted character becomes its CP932 code (one or two
// bytes) or the substitute "・"; bytes that are not valid UTF-8 are kept as they are.
std::string Utf8ToDisplay(std::span<const std::uint8_t> utf8);

}  // namespace tyld::ascii
