#pragma once
// The table of described animation kinds: each kind's number and its name.

#include <cstdint>
#include <string_view>

enum class TAnimationKind : int8_t {
  None = -1,
  Moving = 0,
  Zooming = 1,
  Indexing = 2,
  Rotarying = 3,
  SwitchShowing = 4,
  PropertyChanging = 5,
};

// "Moving", "Zooming", ... by number; empty for None.
std::string_view AnimationKindName(TAnimationKind kind);
// The kind of a name in any (ASCII) case; None for a name not in the table.
TAnimationKind AnimationKindOf(std::string_view name);
