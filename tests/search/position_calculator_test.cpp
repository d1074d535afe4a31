/*
 * Checks reading a position as decimal or hexadecimal text and showing it in the other base. Each
 * read stops at the first character that is not a digit and holds at 0x7FFFFFFFFFFFFFFF rather
 * than wrapping.
 */
#include "search/position_calculator.h"

#include <gtest/gtest.h>

namespace tyld::search {
namespace {

TEST(PositionCalculator, DecimalToHex) {
  struct Case {
    std::string_view text;
    std::string hex;
  };
  // Leading spaces and a plus sign are passed over; a minus sign, empty text or letters give 0.
  const Case cases[] = {
      {"256", "100"}, {"", "0"},  {"abc", "0"},       {"  +42x", "2A"},
      {"-5", "0"},    {"2147483648", "80000000"},     {"4294967295", "FFFFFFFF"},
      {"4294967296", "100000000"},  {"5368709119", "13FFFFFFF"},
      {"99999999999999999999", "7FFFFFFFFFFFFFFF"},  // past 63 bits: the largest position
  };
  for (const auto& c : cases) EXPECT_EQ(HexPositionText(ReadDecimalPosition(c.text)), c.hex) << c.text;
}

TEST(PositionCalculator, HexToDecimal) {
  struct Case {
    std::string_view text;
    std::string decimal;
  };
  // Reading keeps to the first 31 characters, so the last case reads as all zeros.
  const Case cases[] = {
      {"ff", "255"},         {"FF", "255"},  {"1G", "16"}, {"", "0"},
      {"80000000", "2147483648"},   {"100000000", "4294967296"},
      {"7FFFFFFFFFFFFFFF", "9223372036854775807"},
      {"10000000000000000", "9223372036854775807"},  // past 63 bits: held, never wrapped
      {"FFFFFFFF", "4294967295"},
      {std::string_view("0000000000000000000000000000000F"), "0"},  // 32nd character cut
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalPositionText(ReadHexPosition(c.text)), c.decimal) << c.text;
  }
}

}  // namespace
}  // namespace tyld::search
