/*
 * Splits the kernel's NUL-separated command line into words and keeps them in one list shared by
 * all callers.
 */
#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace {

// The optional tells a list not yet read from an empty one, which would otherwise be read again.
std::optional<std::vector<std::string>>& arguments() {
  static std::optional<std::vector<std::string>> value;
  return value;
}

std::vector<std::string> readOwnCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  size_t start = 0;
  while (start < all.size()) {
    // "prog\0-a\0\0" gives "prog", "-a" and an empty word; a last word without its NUL is kept
    // too.
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    words.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

}  // namespace

const std::vector<std::string>& ProgramArguments() {
  if (!arguments()) arguments() = readOwnCommandLine();
  return *arguments();
}

void SetProgramArguments(std::vector<std::string> words) { arguments() = std::move(words); }
