#pragma once
// Byte maintenance: ten bytes of the loaded data shown from a start address, stepped by
// four scroll bars, and overwritten from ten typed hexadecimal values. Positions at or
// beyond the data read "外" and are never written.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tyld::search {

inline constexpr int kMaintenanceBytes = 10;
inline constexpr std::string_view kOutsideData = "外";

// The four address scroll bars, by the step they make.
enum class AddressBar : std::uint32_t { By1 = 0x1, By10 = 0x10, By100 = 0x100, By1000 = 0x1000 };
enum class ScrollStep { LineUp, LineDown, Other };

// A byte position in the data (64-bit: files run past 4 GiB).
using BytePosition = std::int64_t;
inline constexpr BytePosition kBeyondAnyData = INT64_MAX;

// The address edit's text: at most 23 characters take part; leading spaces and '0's are
// skipped, then hexadecimal digits are read up to the first other character. Values past
// 63 bits stay at kBeyondAnyData (shown as 外 everywhere).
BytePosition ReadMaintenanceAddress(std::string_view text);

// "%08llX": eight digits, more where the address needs them.
std::string MaintenanceAddressText(BytePosition start);

// "0～0x%llX" of L − 1; with no data 0～0xFFFFFFFF, as the 32-bit tool always showed.
std::string MaintenanceRangeText(BytePosition dataLength);

// "%02X" of the byte at start + 0..9, or 外 outside the data.
std::array<std::string, kMaintenanceBytes> CurrentByteTexts(std::span<const std::uint8_t> data,
                                                            BytePosition start);

// One click on a bar, after the address was read: the coarse bars first round the start
// down to their step (also for Other), then a line step moves it when the data allows.
// Upwards the start must stay below L − 1; downwards the 1 bar stops at 0, a coarse bar
// stops at its own step.
BytePosition ScrollMaintenanceAddress(BytePosition start, BytePosition dataLength, AddressBar bar,
                                      ScrollStep step);

// A new-value text: nothing for an empty or all-space text, or for one holding anything
// but hexadecimal digits and spaces; else every character of the first 11 counts as a
// digit (a space as 0) and the low 8 bits are the value ("A " gives 0xA0, "123" 0x23).
std::optional<std::uint8_t> ReadMaintenanceValue(std::string_view text);

// "データ書替": stores each readable new value whose position lies inside the data.
// Returns how many bytes were written.
int WriteMaintenanceValues(std::span<std::uint8_t> data, BytePosition start,
                           const std::array<std::string, kMaintenanceBytes>& values);

}  // namespace tyld::search
