/*
 * Parses typed decimal or hexadecimal text into a 64-bit byte position and writes positions back
 * as unpadded digits. Parsing holds at kLargestPosition rather than overflowing.
 */
#include "search/position_calculator.h"

#include <cctype>

#include "search/hex_text.h"

namespace tyld::search {
namespace {

// v × base + d, held at kLargestPosition once it would pass it.
std::int64_t Accumulate(std::int64_t v, int base, int d) {
  // The check comes before the multiply, so v * base + d can never overflow. With base 10 and d 7,
  // any v above (INT64_MAX - 7) / 10 returns the cap, and once v is capped every later digit keeps
  // it there.
  if (v > (kLargestPosition - d) / base) return kLargestPosition;
  return v * base + d;
}

}  // namespace

std::int64_t ReadDecimalPosition(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = Accumulate(value, 10, text[i] - '0');
  return negative ? 0 : value;
}

std::int64_t ReadHexPosition(std::string_view text) {
  std::int64_t value = 0;
  for (const char c : text.substr(0, 31)) {
    const int d = HexDigitValue(c);
    value = Accumulate(value, 16, d < 0 ? 0 : d);
  }
  return value;
}

std::string HexPositionText(std::int64_t position) {
  return FormatNumber("%llX", static_cast<unsigned long long>(position));
}

std::string DecimalPositionText(std::int64_t position) {
  return FormatNumber("%llu", static_cast<unsigned long long>(position));
}

}  // namespace tyld::search
