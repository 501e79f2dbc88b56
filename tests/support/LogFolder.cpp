/*
 * Swaps process-wide state (current folder, time source, settings) for the life of the object, so
 * two of them must not overlap: the end of one resets the clock and settings under the other.
 */
#include "tests/support/LogFolder.h"

#include "foundation/LocalCfg.h"
#include "platform/LocalTime.h"
#include "tests/support/FileFixtures.h"

TLogFolder::TLogFolder() : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir_.Path());  // both logs live in the current folder
  SetLocalTimeSource([] { return LocalDateTime{2026, 12, 19, 3, 4, 5}; });
  LocalCfg = TLocalCfg{};
}

TLogFolder::~TLogFolder() {
  LocalCfg = TLocalCfg{};
  SetLocalTimeSource(nullptr);
  // With an error code, a failed return to the old folder does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

std::string TLogFolder::ErrorLog() const { return ReadFileBytes(dir_.Path() / "cError.log"); }

void TLogFolder::ClearErrorLog() const {
  std::error_code ec;
  std::filesystem::remove(dir_.Path() / "cError.log", ec);
}
