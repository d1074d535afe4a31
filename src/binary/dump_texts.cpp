/*
 * Builds the fixed texts of a dump page: line addresses, byte hex pairs, column headings, the
 * range line and the footer items. Hex pairs and heading labels are read from constexpr tables
 * built at compile time, so the per-byte calls only return views into static storage. Addresses
 * are written digit by digit, and snprintf is used for widths that path does not cover.
 */
#include "binary/dump_texts.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "platform/process.h"

namespace tyld::binary {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

// Each byte's two digits, byte b at 2b.
constexpr std::array<char, 512> HexPairs(const char* digits) {
  // Byte 0xA7 lands at 334 and 335 as 'A', '7': the high nibble picks the first digit and the low
  // nibble the second.
  std::array<char, 512> t{};
  for (int b = 0; b < 256; ++b) {
    t[static_cast<std::size_t>(2 * b)] = digits[b >> 4];
    t[static_cast<std::size_t>(2 * b + 1)] = digits[b & 0xF];
  }
  return t;
}
constexpr std::array<char, 512> kUpperPairs = HexPairs(kUpperDigits);
constexpr std::array<char, 512> kLowerPairs = HexPairs(kLowerDigits);
constexpr char kUpperLabels[] = "+0+1+2+3+4+5+6+7+8+9+A+B+C+D+E+F";
constexpr char kLowerLabels[] = "+0+1+2+3+4+5+6+7+8+9+a+b+c+d+e+f";

}  // namespace

int AddressDigits(std::int64_t length) {
  // Rounding length - 1 down to a multiple of 16 gives the last line's address. A length of
  // 0x1000001 gives 0x1000000, seven digits; a length of 0x1000000 gives 0xFFFFF0, six. Empty data
  // counts as address 0.
  auto last = static_cast<unsigned long long>(length > 0 ? (length - 1) & ~std::int64_t{15} : 0);
  int digits = 1;
  while (last >>= 4) ++digits;
  return digits < 6 ? 6 : digits;
}

char* PutAddress(char* out, std::int64_t offset, bool lower, int digits) {
  // Once per dump line: a formatted print here cost more than the rest of the line.
  const char* hex = lower ? kLowerDigits : kUpperDigits;
  auto v = static_cast<unsigned long long>(offset);
  // Fills from the rightmost digit leftward, so the field is zero-padded to exactly `digits`
  // characters, and higher digits of a wider value are dropped.
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[i] = hex[v & 0xF];
  out[digits] = ':';
  return out + digits + 1;
}

std::string AddressText(std::int64_t offset, bool lower, int digits) {
  char buf[32];
  const auto v = static_cast<unsigned long long>(offset);
  // Widths outside 1..15, or a value that needs more digits than given, go through snprintf, which
  // pads to `digits` but widens rather than cutting digits off.
  if (digits < 1 || digits > 15 || (v >> (4 * digits)) != 0) {
    std::snprintf(buf, sizeof buf, lower ? "%0*llx:" : "%0*llX:", digits, v);
    return buf;
  }
  return {buf, PutAddress(buf, offset, lower, digits)};
}

std::string_view HexPairTable(bool lower) {
  // Both tables hold 512 characters, so the upper table's size serves for either.
  return {(lower ? kLowerPairs : kUpperPairs).data(), kUpperPairs.size()};
}

std::string_view ByteText(std::uint8_t b, bool lower) {
  return {(lower ? kLowerPairs : kUpperPairs).data() + 2 * static_cast<std::size_t>(b), 2};
}

std::string_view HeaderLabel(int i, bool lower) {
  // i is masked to 0..15, so label 10 is the two characters at offset 20: "+A" or "+a".
  return {(lower ? kLowerLabels : kUpperLabels) + 2 * (i & 0xF), 2};
}

char HeaderDigit(int j, bool lower) { return (lower ? kLowerDigits : kUpperDigits)[j & 0xF]; }

std::string RangeLineText(std::int64_t first, std::int64_t last, std::int64_t length,
                          std::string_view name) {
  // "ﾊﾞｲﾄ" in half-width katakana, Shift-JIS.
  static constexpr char kBytes[] = "\xCA\xDE\xB2\xC4";
  char head[96];
  std::snprintf(head, sizeof head, "[%06llX-%06llX/%06llX]H [",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
                static_cast<unsigned long long>(length));
  char tail[48];
  std::snprintf(tail, sizeof tail, "] [%lld]%s", static_cast<long long>(length), kBytes);
  std::string out(head);
  out.append(name);
  out.append(tail);
  return out;
}

FooterTime LocalFooterTime() {
  FooterTime t;
  std::tm tm{};
  // When the platform cannot read the clock, the defaults stay: zero for the date parts and -1 for
  // hour and minute.
  if (!platform::LocalTimeNow(tm)) return t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  return t;
}

std::string PageNumberText(std::int64_t pageNumber) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "- %lld -", static_cast<long long>(pageNumber));
  return buf;
}

std::string FileNameText(std::string_view name) {
  std::string out = "[";
  out.append(name);
  out.push_back(']');
  return out;
}

std::string DateText(const FooterTime& t) {
  char buf[80];
  // year is the full tm_year + 1900, so %02d prints all its digits; the other fields are padded to
  // at least two.
  std::snprintf(buf, sizeof buf, "[%02d/%02d/%02d,%02d:%02d]", t.year, t.month, t.day, t.hour,
                t.minute);
  return buf;
}

}  // namespace tyld::binary
