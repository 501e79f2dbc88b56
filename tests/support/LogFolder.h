#pragma once
// The two logs of the client written into a fresh folder: while alive the process works in
// a temporary folder, the wall clock stands at 2026-12-19 03:04:05 and the local settings
// are at their start values (debug log off). Everything is put back when it goes.

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

class TLogFolder {
 public:
  TLogFolder();
  ~TLogFolder();
  TLogFolder(const TLogFolder&) = delete;
  TLogFolder& operator=(const TLogFolder&) = delete;

  static constexpr const char* kStamp = "2026-12-19 03:04:05";

  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::string ErrorLog() const;  // "cError.log", empty when missing
  void ClearErrorLog() const;

 private:
  TTempFolder dir_;
  std::filesystem::path saved_;
};
