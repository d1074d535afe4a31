/*
 * Maps each TextEncoding to its settings name and to its screen label, and maps a command-line
 * name back to an encoding through a fixed alias table that ignores ASCII case. Name and label
 * both fall back to Shift-JIS for a value outside the enum.
 */
#include "platform/text_encoding.h"

#include <array>
#include <utility>

namespace tyld::platform {
namespace {

// Compares byte by byte, folding only A..Z, so "UTF-8" matches "utf-8" while non-ASCII bytes must
// match exactly; strings of different lengths never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::ShiftJis: return "shift_jis";
    case TextEncoding::EucJp: return "euc-jp";
    case TextEncoding::Iso2022Jp: return "iso-2022-jp";
    case TextEncoding::Utf8: return "utf-8";
    case TextEncoding::Utf16Le: return "utf-16le";
    case TextEncoding::Utf16Be: return "utf-16be";
  }
  // Reached only by a value that no case names, such as a cast integer; it then gets Shift-JIS's
  // name.
  return "shift_jis";
}

std::string_view EncodingLabel(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::ShiftJis: return "Shift-JIS";
    case TextEncoding::EucJp: return "EUC-JP";
    case TextEncoding::Iso2022Jp: return "JIS";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
  }
  return "Shift-JIS";
}

std::optional<TextEncoding> EncodingFromName(std::string_view name) {
  // The aliases are all lowercase, with several per encoding. The first entry whose letters match,
  // ignoring case, wins, so "SJIS" and "Cp932" give ShiftJis and "unicodefffe" gives Utf16Be.
  static constexpr std::array<std::pair<std::string_view, TextEncoding>, 22> kNames{{
      {"shift_jis", TextEncoding::ShiftJis}, {"shift-jis", TextEncoding::ShiftJis},
      {"sjis", TextEncoding::ShiftJis},      {"cp932", TextEncoding::ShiftJis},
      {"windows-31j", TextEncoding::ShiftJis}, {"ms932", TextEncoding::ShiftJis},
      {"x-sjis", TextEncoding::ShiftJis},    {"euc-jp", TextEncoding::EucJp},
      {"eucjp", TextEncoding::EucJp},        {"euc_jp", TextEncoding::EucJp},
      {"x-euc-jp", TextEncoding::EucJp},     {"ujis", TextEncoding::EucJp},
      {"iso-2022-jp", TextEncoding::Iso2022Jp}, {"iso2022jp", TextEncoding::Iso2022Jp},
      {"iso-2022-jp-1", TextEncoding::Iso2022Jp}, {"csiso2022jp", TextEncoding::Iso2022Jp},
      {"jis", TextEncoding::Iso2022Jp},      {"utf-8", TextEncoding::Utf8},
      {"utf8", TextEncoding::Utf8},          {"utf-16le", TextEncoding::Utf16Le},
      {"utf-16be", TextEncoding::Utf16Be},   {"unicodefffe", TextEncoding::Utf16Be},
  }};
  for (const auto& [n, e] : kNames)
    if (SameIgnoringCase(n, name)) return e;
  return std::nullopt;
}

}  // namespace tyld::platform
