#pragma once
// The one reader of numbers in text, for property lists, settings files, resource lists,
// replays and message fields alike. An integer is an optional "+" or "-" and then decimal
// digits, nothing before or after: no blanks, no hexadecimal prefix, no fraction, and the
// value must fit the type. A real is an optional sign and decimal digits with at most one
// "." among them: no exponent, no "inf" or "nan". Formats that allow blanks around a
// field (settings values, key lists) trim them before they read. Texts are read with
// std::from_chars, never through the C locale.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/Errors.h"

// The value of text in the given base (2..36; digits above 9 in either case), or nullopt.
template <std::integral T>
std::optional<T> ParseInteger(std::string_view text, int base = 10) {
  // "+" may lead a number but not a sign: "+-1" is no number.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

inline std::optional<int32_t> ParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }
inline std::optional<int64_t> ParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

// The real value of text under the rule above, or nullopt.
std::optional<double> ParseDouble(std::string_view text);

// The class library's conversions: the value, or EConvertError "'text' is not a valid
// integer value".
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);

// A flag as property lists write it: "True" or "False" in any ASCII case, or an integer
// of 32 bits (0 false, anything else true); nullopt for anything else.
std::optional<bool> ParseBool(std::string_view text);
