#pragma once
// Fuzz targets whose code writes logs work in a scratch folder of their own run, entered
// on the first input and removed at exit; the debugger output is silenced.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/DebugOutput.h"

inline void EnterFuzzScratchFolder(const char* prefix) {
  static const std::filesystem::path dir = [prefix] {
    auto d = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    SetDebugOutputHook([](std::string_view) {});
    return d;
  }();
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(dir, ec);
  }) == 0;
  (void)cleanup;
}
