/*
 * Sends each debug line to stderr or a hook under one mutex, so a hook is not swapped while it
 * runs.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/TextCodec.h"

namespace {
std::mutex& outputMutex() {
  static std::mutex m;
  return m;
}
DebugOutputHook& outputHook() {
  static DebugOutputHook hook;
  return hook;
}
}  // namespace

void DebugOutput(std::string_view text) {
  std::lock_guard lock(outputMutex());
  if (outputHook()) {
    // Called with the lock held, so the hook must not call DebugOutput itself; it gets the GBK
    // text without the prefix.
    outputHook()(text);
    return;
  }
  std::string line(kDebugOutputPrefix);
  line += GbkToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetDebugOutputHook(DebugOutputHook hook) {
  std::lock_guard lock(outputMutex());
  outputHook() = std::move(hook);
}
