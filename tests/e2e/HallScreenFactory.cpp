/*
 * Builds a hall controller and passes its ownership to the caller.
 */
#include "tests/e2e/HallScreenFactory.h"

#include "hall/HallProcess.h"

TE2eHallScreen MakeE2eHallScreen(VObject* owner, AbstractScreen* screen) {
  THallProcess* process = CreateHallProcess(owner, screen).release();
  // Process only borrows what Object owns.
  return {std::unique_ptr<TProcessCtrl>(process), process};
}
