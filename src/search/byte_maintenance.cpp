/*
 * Turns the byte maintenance panel's texts into positions and bytes and back: an address text, ten
 * current byte texts, a scroll click's new start, and a write of typed values. Each position start
 * + i saturates at kBeyondAnyData instead of overflowing, and Inside limits every read and write
 * to 0..L−1.
 */
#include "search/byte_maintenance.h"

#include <algorithm>

#include "search/hex_text.h"

namespace tyld::search {
namespace {

constexpr std::size_t kAddressChars = 23;
constexpr std::size_t kValueChars = 11;

bool Inside(std::size_t dataLength, BytePosition position) {
  return position >= 0 && static_cast<std::uint64_t>(position) < dataLength;
}

}  // namespace

BytePosition ReadMaintenanceAddress(std::string_view text) {
  text = text.substr(0, kAddressChars);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '0')) ++i;
  BytePosition value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0) break;
    // Checked before multiplying so that value * 16 + d never passes INT64_MAX; "8000000000000000"
    // (2^63) returns kBeyondAnyData at its last digit.
    if (value > (kBeyondAnyData - d) / 16) return kBeyondAnyData;
    value = value * 16 + d;
  }
  return value;
}

std::string MaintenanceAddressText(BytePosition start) {
  return FormatNumber("%08llX", static_cast<unsigned long long>(start));
}

std::string MaintenanceRangeText(BytePosition dataLength) {
  if (dataLength <= 0) return FormatNumber("0～0x%llX", 0xFFFFFFFFull);
  return FormatNumber("0～0x%llX", static_cast<unsigned long long>(dataLength - 1));
}

std::array<std::string, kMaintenanceBytes> CurrentByteTexts(std::span<const std::uint8_t> data,
                                                            BytePosition start) {
  std::array<std::string, kMaintenanceBytes> texts;
  for (int i = 0; i < kMaintenanceBytes; ++i) {
    // Saturates so that start + i cannot overflow; negative and saturated positions read 外.
    const BytePosition pos = start <= kBeyondAnyData - i ? start + i : kBeyondAnyData;
    texts[i] = Inside(data.size(), pos) ? HexByteText(data[static_cast<std::size_t>(pos)])
                                        : std::string(kOutsideData);
  }
  return texts;
}

BytePosition ScrollMaintenanceAddress(BytePosition start, BytePosition dataLength, AddressBar bar,
                                      ScrollStep step) {
  const auto size = static_cast<BytePosition>(bar);
  BytePosition s = std::max<BytePosition>(start, 0);
  if (bar != AddressBar::By1) s -= s % size;
  const BytePosition last = std::max<BytePosition>(dataLength, 0) - 1;
  // Compared as "s < last - size" so an address near the top of the range never overflows.
  if (step == ScrollStep::LineUp && s < last + (bar == AddressBar::By1 ? 1 : 0) - size) {
    s += size;
  } else if (step == ScrollStep::LineDown && s > (bar == AddressBar::By1 ? 0 : size)) {
    s -= size;
  }
  return s;
}

std::optional<std::uint8_t> ReadMaintenanceValue(std::string_view text) {
  text = text.substr(0, kValueChars);
  if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    const int d = c == ' ' ? 0 : HexDigitValue(c);
    if (d < 0) return std::nullopt;
    // Masking at each digit keeps only the last two digits' worth, so " A" gives 0x0A.
    value = (value * 16 + static_cast<unsigned>(d)) & 0xFFu;
  }
  return static_cast<std::uint8_t>(value);
}

int WriteMaintenanceValues(std::span<std::uint8_t> data, BytePosition start,
                           const std::array<std::string, kMaintenanceBytes>& values) {
  int written = 0;
  for (int i = 0; i < kMaintenanceBytes; ++i) {
    const BytePosition pos = start <= kBeyondAnyData - i ? start + i : kBeyondAnyData;
    // A position outside the data, or an unreadable value, leaves that byte unchanged and
    // uncounted.
    if (!Inside(data.size(), pos)) continue;
    if (const auto v = ReadMaintenanceValue(values[i])) {
      data[static_cast<std::size_t>(pos)] = *v;
      ++written;
    }
  }
  return written;
}

}  // namespace tyld::search
