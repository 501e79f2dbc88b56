/*
 * Turns each animation value into a number of the configured type, adds the property's current
 * value when IsAbsChange is set, and writes the result back as text. The constructor fixes the
 * name, mode and type once; Apply then picks the matching reader, and combine does the parsing,
 * adding and formatting. A failed parse leaves the property untouched.
 */
#include "sprites/PropertyChangingSpriteAnimation.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "foundation/NumberText.h"
#include "platform/TextCodec.h"

namespace {

using TValueType = VPropertyChangingSpriteAnimation::TValueType;

// An absent PropertyType means Integer, while one that is present but not recognised gives
// Unknown, which Apply treats separately.
TValueType typeOf(const VAnimationDescription& d) {
  if (!d.HasParam("PropertyType")) return TValueType::Integer;
  const std::string t = d.GetParam("PropertyType");
  if (GbkEqualsNoCase(t, "Integer")) return TValueType::Integer;
  if (GbkEqualsNoCase(t, "Int64")) return TValueType::Int64;
  if (GbkEqualsNoCase(t, "Float")) return TValueType::Single;
  if (GbkEqualsNoCase(t, "Double")) return TValueType::Double;
  return TValueType::Unknown;
}

template <typename T>
std::string decimal(T v) {
  char buf[64];
  // Without a precision argument, to_chars writes the shortest text that reads back as the same
  // floating-point value.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

template <typename T>
T saturatedAdd(T a, T b) {
  T sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Overflow can only happen in the direction of b, so its sign picks the limit: for int32_t,
  // 2147483647 plus 1 stays 2147483647.
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// The sum (or the value alone) as text; nothing when a text does not read as the type.
template <typename T, typename Read>
std::optional<std::string> combine(const std::string& value, const std::optional<std::string>& current,
                                   Read read) {
  T v{};
  if (!read(value, v)) return std::nullopt;
  // With current "10" and value "-3" the result is "7"; without a current value the parsed number
  // is written alone.
  if (current) {
    T c{};
    if (!read(*current, c)) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
      v = saturatedAdd(c, v);
    } else {
      v = c + v;
    }
  }
  if constexpr (std::is_floating_point_v<T>) {
    // Two finite numbers can still add up to infinity, so the check comes after the sum.
    if (!std::isfinite(v)) return std::nullopt;
  }
  return decimal(v);
}

template <typename T>
bool assign(std::optional<T> parsed, T& v) {
  if (!parsed) return false;
  v = *parsed;
  return true;
}

bool readInt32(const std::string& t, int32_t& v) { return assign(ParseInt32(t), v); }
bool readInt64(const std::string& t, int64_t& v) { return assign(ParseInt64(t), v); }
bool readDouble(const std::string& t, double& v) { return assign(ParseDouble(t), v); }
bool readSingle(const std::string& t, float& v) {
  double d = 0;
  // The range is checked before narrowing, because converting a double outside float's range is
  // undefined. NaN passes these comparisons and is dropped later by the finite check in combine.
  if (!readDouble(t, d) || d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max())
    return false;
  v = static_cast<float>(d);
  return true;
}

}  // namespace

VPropertyChangingSpriteAnimation::VPropertyChangingSpriteAnimation(std::string_view text)
    : VAnimationExt(text),
      PropertyName(Description->GetParam("PropertyName")),
      IsAbsChange(GbkEqualsNoCase(Description->GetParam("IsAbsChange"), "true")),
      ValueType(typeOf(*Description)) {}

void VPropertyChangingSpriteAnimation::Apply(AbstractSprite* sprite, const std::string& value) {
  if (!sprite || PropertyName.empty() || value.empty()) return;
  std::optional<std::string> current;
  if (IsAbsChange) current = sprite->GetPropValue(PropertyName);
  std::optional<std::string> text;
  switch (ValueType) {
    case TValueType::Integer: text = combine<int32_t>(value, current, readInt32); break;
    case TValueType::Int64: text = combine<int64_t>(value, current, readInt64); break;
    case TValueType::Single: text = combine<float>(value, current, readSingle); break;
    case TValueType::Double: text = combine<double>(value, current, readDouble); break;
    // An unknown type writes empty text to the property instead of skipping the value.
    case TValueType::Unknown: text = std::string(); break;
  }
  if (text) sprite->SetPropValue(PropertyName, *text);
}
