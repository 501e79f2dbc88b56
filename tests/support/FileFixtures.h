#pragma once
// Byte-exact file helpers and a capture of the debugger output, for tests that check what
// a unit wrote to disk and what it reported.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFileBytes(const std::filesystem::path& path);  // empty when missing
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// While alive, debugger output lines are collected here instead of going to stderr.
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view part) const;  // some line holds part
};
