#pragma once
// What the window tool bar and the hall reach of the main form. The form sets the
// process-wide MainFormControl (foundation/GamePublic.h) to itself while it exists.

#include <cstdint>

#include "foundation/GamePublic.h"

class IMainFormControl {
 public:
  virtual void MinimizeForm() = 0;
  // Posts the switch to another window size; it is applied in the outermost loop.
  virtual void ChangeScreenType(uint8_t type) = 0;
  // Bit n: screen type n can be chosen.
  virtual uint8_t GetScreenTypeSet() = 0;
  virtual uint8_t GetScreenType() = 0;
  // Hides the form and posts its closing.
  virtual void ToCloseForm() = 0;

 protected:
  ~IMainFormControl() = default;
};
