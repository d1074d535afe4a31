#pragma once
// Small fixtures for the search tests: byte vectors from text and mark dumps.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/highlights.h"

namespace tyld::search::testing {

inline std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Marks as one hexadecimal digit per byte ("1320"), easy to read in a failure.
inline std::string Dump(const std::vector<std::uint8_t>& marks) {
  std::string out;
  for (const auto m : marks) out += "0123456789ABCDEF"[m & 0x0F];
  return out;
}

// The marks of every byte of the data, and one more past its end (always 0).
inline std::vector<std::uint8_t> MarksOf(const Highlights& h, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> marks(data.size() + 1, 0);
  MarkRange(h, data, 0, std::span(marks).first(data.size()));
  return marks;
}

}  // namespace tyld::search::testing
