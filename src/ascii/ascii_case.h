#pragma once
// Case-insensitive matching of upper-case ASCII words (the HTML charset, the colour tags).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tyld::ascii {

constexpr std::uint8_t Upper(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - 32) : b;
}

// Case-insensitive search for an upper-case ASCII word in [from, end); end when absent.
inline std::size_t FindWord(const std::uint8_t* d, std::size_t from, std::size_t end,
                            std::string_view word) {
  const std::size_t n = word.size();
  if (end < n) return end;
  for (std::size_t i = from; i + n <= end; ++i) {
    std::size_t k = 0;
    while (k < n && Upper(d[i + k]) == static_cast<std::uint8_t>(word[k])) ++k;
    if (k == n) return i;
  }
  return end;
}

}  // namespace tyld::ascii
