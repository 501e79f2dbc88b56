/*
 * Translates between animation kinds and their names through one array in which a kind's number is
 * its index.
 */
#include "sprites/AnimationSelectHelper.h"

#include <array>

#include "platform/TextCodec.h"

namespace {

// The order must follow the enum's numbers: "Rotarying" at index 3 is kind 3.
constexpr std::array<std::string_view, 6> kKindNames = {"Moving",    "Zooming",       "Indexing",
                                                        "Rotarying", "SwitchShowing", "PropertyChanging"};

}  // namespace

std::string_view AnimationKindName(TAnimationKind kind) {
  // None becomes -1 here and fails the range check, so it never indexes the array.
  const auto i = static_cast<int>(kind);
  return i >= 0 && i < static_cast<int>(kKindNames.size()) ? kKindNames[static_cast<size_t>(i)]
                                                           : std::string_view();
}

TAnimationKind AnimationKindOf(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (GbkEqualsNoCase(name, kKindNames[i])) return static_cast<TAnimationKind>(i);
  }
  return TAnimationKind::None;
}
