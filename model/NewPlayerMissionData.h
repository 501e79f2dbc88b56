#pragma once
// The new-player mission values of the logged-on user, as the hall document stores them
// from its messages and reads them back; all zero until then.

#include <array>
#include <cstdint>

#include "foundation/unitInter.h"

class TNewPlayerMissionData : public VObject {
 public:
  TNewPlayerMissionData() = default;

  std::array<int32_t, 9> Block1{};  // one of the nine words holds a flag byte
  std::array<int32_t, 5> Block2{};
  std::array<int32_t, 3> Block3{};
};
