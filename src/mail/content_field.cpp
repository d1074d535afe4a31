/*
 * Splits a MIME content field such as Content-Type into its head value and its parameters, joining
 * the numbered sections of RFC 2231 parameters and percent-decoding their extended parts.
 * ParseContentField walks the field once with NextSemicolon, tagging each section with the index
 * of its parameter. It then stable-sorts the sections by parameter and number and builds each
 * value from them. Find and HasExtended query the result, and MediaType takes the lower-case type
 * from a head.
 */
#include "mail/content_field.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <utility>

#include "mail/ascii_case.h"

namespace tyld::mail {
namespace {

// A "%" followed by two hex digits becomes that byte; any other "%" is kept, so "a%41%g" gives
// "aA%g".
std::string PercentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = DigitValue(s[i + 1], true);
      const int lo = DigitValue(s[i + 2], true);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Position of the next ";" at or after `p` outside a quoted string, or the end.
std::size_t NextSemicolon(std::string_view f, std::size_t p) {
  bool quoted = false;
  for (; p < f.size(); ++p) {
    const char c = f[p];
    if (quoted) {
      if (c == '\\') {
        // A backslash takes the next character, so an escaped quote does not end the quoted
        // string.
        ++p;
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      break;
    }
  }
  // A backslash as the last byte steps past the end, so the result is clamped to the size.
  return std::min(p, f.size());
}

struct Section {
  int number;  // -1 when the parameter is not split
  // True when this section itself ends in "*", so its text is percent-encoded.
  bool extended;
  std::string value;
};

}  // namespace

const FieldParam* ContentField::Find(std::string_view name) const {
  const auto it = std::find_if(params.begin(), params.end(), [&](const FieldParam& p) { return p.name == name; });
  return it == params.end() ? nullptr : &*it;
}

bool ContentField::HasExtended() const {
  return std::any_of(params.begin(), params.end(), [](const FieldParam& p) { return p.extended; });
}

ContentField ParseContentField(std::string_view f) {
  ContentField field;
  std::size_t p = NextSemicolon(f, 0);
  field.head = Trim(f.substr(0, p));
  // Every section with the parameter it belongs to, in the order written.
  struct Placed {
    std::size_t param;
    Section section;
  };
  std::vector<Placed> sections;
  // A field may hold any number of parameters: finding each by name must not walk them all.
  std::unordered_map<std::string, std::size_t> indexOf;
  while (p < f.size()) {
    ++p;  // the ";"
    while (p < f.size() && IsBlank(f[p])) ++p;
    const std::size_t start = p;
    while (p < f.size() && f[p] != '=' && f[p] != ';') ++p;
    const std::string_view rawName = Trim(f.substr(start, p - start));
    // A name with no "=", or an empty name, is dropped; the loop's next step then passes the ";".
    if (p >= f.size() || f[p] == ';' || rawName.empty()) continue;
    ++p;  // the "="
    while (p < f.size() && IsBlank(f[p])) ++p;
    std::string value;
    const bool quoted = p < f.size() && f[p] == '"';
    if (quoted) {
      // The backslash is dropped and the byte after it kept; anything after the closing quote up
      // to the ";" is ignored.
      for (++p; p < f.size() && f[p] != '"'; ++p) {
        if (f[p] == '\\' && p + 1 < f.size()) ++p;
        value += f[p];
      }
      if (p < f.size()) ++p;  // the closing quote
    }
    const std::size_t end = NextSemicolon(f, p);
    if (!quoted) value = std::string(Trim(f.substr(p, end - p)));
    const std::string_view written = Trim(f.substr(start, end - start));
    p = end;

    // "name", "name*", "name*N" or "name*N*".
    std::string_view base = rawName;
    bool extended = false;
    int number = -1;
    if (base.ends_with('*')) {
      extended = true;
      base.remove_suffix(1);
    }
    if (const std::size_t star = base.find('*'); star != std::string_view::npos) {
      const std::string_view digits = base.substr(star + 1);
      // Up to three digits keep the number within 0 to 999, so std::stoi cannot fail.
      if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        continue;  // not a section number we can place
      number = std::stoi(std::string(digits));
      base = base.substr(0, star);
      extended = true;  // its place is fixed by the number, whatever its form
    }
    std::string name(base);
    std::transform(name.begin(), name.end(), name.begin(), AsciiLower);
    // The first occurrence of a name fixes its index, so params keep the order names were first
    // met, and `written` is taken from that occurrence.
    const auto [at, added] = indexOf.try_emplace(name, field.params.size());
    if (added) {
      FieldParam param;
      param.name = std::move(name);
      param.written = written;
      field.params.push_back(std::move(param));
    }
    // Only a trailing "*" marks the section's text as encoded, unlike `extended`, which any
    // numbered form sets for the whole parameter.
    const bool ext = rawName.ends_with('*');
    sections.push_back({at->second, {number, ext, std::move(value)}});
    field.params[at->second].extended |= extended;
  }
  // Each parameter's sections by number; those of one number (or none) as written.
  std::stable_sort(sections.begin(), sections.end(), [](const Placed& a, const Placed& b) {
    // An unnumbered section (-1) sorts before section 0 of the same parameter.
    return a.param != b.param ? a.param < b.param : a.section.number < b.section.number;
  });
  for (std::size_t from = 0; from < sections.size();) {
    std::size_t to = from + 1;
    while (to < sections.size() && sections[to].param == sections[from].param) ++to;
    FieldParam& param = field.params[sections[from].param];
    const std::span<Placed> parts(sections.data() + from, to - from);
    from = to;
    if (!param.extended) {
      param.value = std::move(parts.front().section.value);  // a repeated plain parameter: the first counts
      continue;
    }
    for (std::size_t s = 0; s < parts.size(); ++s) {
      std::string_view v = parts[s].section.value;
      if (!parts[s].section.extended) {
        param.value += v;
        continue;
      }
      // Only the first section in sorted order may carry charset and language. For example,
      // "utf-8'ja'%E3%81%82" gives the charset "utf-8" and the bytes E3 81 82. Without two quotes
      // the whole text is decoded, and the language is never kept.
      if (s == 0) {  // charset'language'text
        const std::size_t q1 = v.find('\'');
        const std::size_t q2 = q1 == std::string_view::npos ? q1 : v.find('\'', q1 + 1);
        if (q2 != std::string_view::npos) {
          param.charset = std::string(v.substr(0, q1));
          v.remove_prefix(q2 + 1);
        }
      }
      param.value += PercentDecoded(v);
    }
  }
  return field;
}

std::string MediaType(std::string_view head) {
  // Works on the head with or without its field name. For example, "Content-Type: Text/HTML (x)"
  // gives "text/html", stopping at a blank, "(" or ";".
  const std::size_t colon = head.find(':');
  std::string_view value = Trim(colon == std::string_view::npos ? head : head.substr(colon + 1));
  std::size_t end = 0;
  while (end < value.size() && !IsBlank(value[end]) && value[end] != '(' && value[end] != ';') ++end;
  std::string type(value.substr(0, end));
  std::transform(type.begin(), type.end(), type.begin(), AsciiLower);
  return type;
}

}  // namespace tyld::mail
