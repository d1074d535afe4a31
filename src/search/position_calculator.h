#pragma once
// The position calculator's conversions between decimal and hexadecimal byte positions.
// The page a position jumps to is the binary screen's (binary::PageOfPosition).
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace tyld::search {

// Positions are 64-bit: files run past 4 GiB. Readings stop at this value, which lies
// beyond any data, so an over-long number never wraps round to a small position.
inline constexpr std::int64_t kLargestPosition = INT64_MAX;

// Decimal edit: leading white space, an optional sign, then the leading digits; 0 when
// there are none. Positions are never negative, so a negative number reads 0; numbers
// past 63 bits stay at kLargestPosition.
std::int64_t ReadDecimalPosition(std::string_view text);

// Hexadecimal edit: the first 31 characters, v = v × 16 + d, where a character that is
// not a hexadecimal digit counts 0 ("1G" gives 0x10); past 63 bits v stays at
// kLargestPosition.
std::int64_t ReadHexPosition(std::string_view text);

// "%X" and "%d" of a position, as many digits as it needs.
std::string HexPositionText(std::int64_t position);
std::string DecimalPositionText(std::int64_t position);

}  // namespace tyld::search
