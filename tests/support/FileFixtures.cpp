/*
 * Reads and writes fixture files byte for byte, lists folders in a stable order, and collects
 * debug output through a hook into one list shared by the whole process. Because the list and hook
 * are global, captures must not overlap: a new one empties the list, and destroying one removes
 * the hook.
 */
#include "tests/support/FileFixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "platform/DebugOutput.h"

namespace {
std::mutex captureMutex;
std::vector<std::string> capturedLines;
}  // namespace

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check covers opening as well as
  // writing.
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

DebugOutputCapture::DebugOutputCapture() {
  {
    std::lock_guard lock(captureMutex);
    capturedLines.clear();
  }
  SetDebugOutputHook([](std::string_view line) {
    std::lock_guard lock(captureMutex);
    capturedLines.emplace_back(line);
  });
}

DebugOutputCapture::~DebugOutputCapture() { SetDebugOutputHook(nullptr); }

std::vector<std::string> DebugOutputCapture::Lines() const {
  std::lock_guard lock(captureMutex);
  return capturedLines;
}

bool DebugOutputCapture::Contains(std::string_view part) const {
  // Lines() takes the non-recursive mutex itself, so it must not be held here.
  for (const std::string& line : Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}
