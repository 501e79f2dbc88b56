#pragma once
// Fuzz targets that write files work in a scratch folder of their own run, made on the
// first input and removed at exit: in memory where /dev/shm is (the files' syncs cost
// nothing there), else in the temporary folder. The debugger output is silenced.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/DebugOutput.h"

// "<prefix><pid>"; the same folder for every call of the run.
inline const std::filesystem::path& FuzzScratchFolder(const char* prefix) {
  static const std::filesystem::path dir = [prefix] {
    std::error_code ec;
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    auto d = base / (std::string(prefix) + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    SetDebugOutputHook([](std::string_view) {});
    return d;
  }();
  // Registered once the path exists, so it runs while the path still does.
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }) == 0;
  (void)cleanup;
  return dir;
}

// The scratch folder as the working folder, for code that writes its logs there; left
// before the folder is removed.
inline void EnterFuzzScratchFolder(const char* prefix) {
  static const bool entered = [prefix] {
    std::filesystem::current_path(FuzzScratchFolder(prefix));
    // Registered after the folder's removal, so it runs before it.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    });
    return true;
  }();
  (void)entered;
}
