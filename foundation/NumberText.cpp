/*
 * Converts text to numbers and flags, answering nullopt or raising an error for text outside the
 * rules. Reals pass a character check before the library converts them; the integer functions and
 * numeric flags rest on ParseInteger.
 */
#include "foundation/NumberText.h"

#include "platform/TextCodec.h"

std::optional<double> ParseDouble(std::string_view text) {
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (c == '.') ++points;
    else if (c >= '0' && c <= '9') ++digits;
    else return std::nullopt;
  }
  // Refuses "", "+", "." and "1.2.3", while "5." and ".5" pass. At least one digit also means that
  // text.front() below has a character to read.
  if (digits == 0 || points > 1) return std::nullopt;
  // from_chars takes no "+"; the sign of a "-" it reads itself.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int32_t StrToInt(std::string_view text) {
  if (std::optional<int32_t> value = ParseInt32(text)) return *value;
  RaiseNotAnInteger(text);
}

int64_t StrToInt64(std::string_view text) {
  if (std::optional<int64_t> value = ParseInt64(text)) return *value;
  RaiseNotAnInteger(text);
}

std::optional<bool> ParseBool(std::string_view text) {
  if (GbkEqualsNoCase(text, "True")) return true;
  if (GbkEqualsNoCase(text, "False")) return false;
  // Any number but 0 is true, "-1" included; one too large for 32 bits gives nullopt.
  if (std::optional<int32_t> value = ParseInt32(text)) return *value != 0;
  return std::nullopt;
}
