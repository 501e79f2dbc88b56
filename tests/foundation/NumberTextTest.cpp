/*
 * Runs tables of texts through the integer, real and flag parsers to fix one strict grammar: the
 * whole text must be the number, with at most one sign and no blanks. The Parse functions answer a
 * refused text with an empty optional, while StrToInt and StrToInt64 throw EConvertError for it.
 * One integer table drives both styles and both widths, so they cannot drift apart unnoticed.
 */
#include "foundation/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(NumberText, OneRuleForIntegers) {
  struct Case {
    std::string text;
    std::optional<int64_t> value;  // as a 64-bit number; none: no number
    bool fitsIn32;
  };
  const Case cases[] = {
      {"0", 0, true},
      {"-0", 0, true},
      {"+7", 7, true},
      {"-12", -12, true},
      {"007", 7, true},
      {"2147483647", INT32_MAX, true},
      {"-2147483648", INT32_MIN, true},
      {"2147483648", 2147483648LL, false},
      {"+9223372036854775807", INT64_MAX, false},
      {"-9223372036854775808", INT64_MIN, false},
      {"9223372036854775808", std::nullopt, false},
      {"", std::nullopt, false},
      {"+", std::nullopt, false},
      {"-", std::nullopt, false},
      {"+-1", std::nullopt, false},
      {"-+1", std::nullopt, false},
      {"++1", std::nullopt, false},
      {"--1", std::nullopt, false},
      {" 1", std::nullopt, false},
      {"1 ", std::nullopt, false},
      {"1 2", std::nullopt, false},
      {"12abc", std::nullopt, false},
      {"1.5", std::nullopt, false},
      {"1e3", std::nullopt, false},
      {"0x10", std::nullopt, false},
      {"$10", std::nullopt, false},
      {"\xA3\xB1", std::nullopt, false},  // a full-width digit is no digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    EXPECT_EQ(ParseInt64(c.text), c.value);
    // Rows marked as fitting all carry a value, which makes the dereference below valid. For
    // 2147483648 the 64-bit parser succeeds, but the 32-bit one must refuse and not wrap to
    // -2147483648.
    if (c.fitsIn32) {
      EXPECT_EQ(ParseInt32(c.text), c.value);
      EXPECT_EQ(StrToInt(c.text), *c.value);
    } else {
      EXPECT_EQ(ParseInt32(c.text), std::nullopt);
      EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
    if (c.value) EXPECT_EQ(StrToInt64(c.text), *c.value);
    else EXPECT_THROW(StrToInt64(c.text), EConvertError);
  }
}

TEST(NumberText, UnsignedAndOtherBases) {
  EXPECT_EQ(ParseInteger<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(ParseInteger<uint64_t>("+5"), 5u);
  // A minus sign is refused for an unsigned type instead of wrapping to a huge number.
  EXPECT_EQ(ParseInteger<uint64_t>("-5"), std::nullopt);
  EXPECT_EQ(ParseInteger<uint32_t>("ff", 16), 0xFFu);
  EXPECT_EQ(ParseInteger<uint32_t>("FF", 16), 0xFFu);
  EXPECT_EQ(ParseInteger<uint32_t>("fg", 16), std::nullopt);
  // One past the largest uint8_t, 255: the range checked is that of the requested type.
  EXPECT_EQ(ParseInteger<uint8_t>("256"), std::nullopt);
}

TEST(NumberText, OneRuleForReals) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  // Values are compared exactly, so the parser must produce the same double as the literal. The
  // "-0.0" row does not test the sign, because -0.0 == 0.0.
  const Case cases[] = {
      {"1.04", 1.04}, {"-2.5", -2.5}, {"+2.5", 2.5}, {"3", 3.0}, {"1.", 1.0}, {".5", 0.5}, {"-0.0", 0.0},
      {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
      {"1e5", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"-inf", std::nullopt},
      {" 1.5", std::nullopt}, {"1.5 ", std::nullopt}, {"1,5", std::nullopt}, {"+-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDouble(c.text), c.value) << "'" << c.text << "'";
}

TEST(NumberText, Flags) {
  struct Case {
    std::string text;
    std::optional<bool> value;
  };
  // Words match in any letter case, and a number is true when it is not zero, so -3 is true.
  // 99999999999 fits 64 bits but not 32, and is refused.
  const Case cases[] = {
      {"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"fAlSe", false},
      {"0", false}, {"1", true}, {"-3", true}, {"+2", true}, {"99999999999", std::nullopt},
      {"", std::nullopt}, {"yes", std::nullopt}, {"True ", std::nullopt}, {"1.0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBool(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
