#pragma once
// The text encodings a document may be read in, and their command-line names.
#include <optional>
#include <string_view>

namespace tyld::platform {

enum class TextEncoding { ShiftJis, EucJp, Iso2022Jp, Utf8, Utf16Le, Utf16Be };

// The name used on the command line and in settings ("shift_jis", "euc-jp", ...).
std::string_view EncodingName(TextEncoding encoding);
// The short name the screens show ("Shift-JIS", "EUC-JP", "JIS", "UTF-8", "UTF-16LE", ...).
std::string_view EncodingLabel(TextEncoding encoding);
// The encoding of a command-line name (any case; "sjis", "cp932", "jis", "utf8" accepted
// too); nothing for an unknown name.
std::optional<TextEncoding> EncodingFromName(std::string_view name);

}  // namespace tyld::platform
