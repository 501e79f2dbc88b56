/*
 * Client names in GBK are turned into UTF-8 paths on a case-sensitive disk. SplitClientName cuts a
 * name into components, and resolve walks them down from the program folder, correcting the case
 * of each against what exists. ClientPath uses that walk directly, OutsideClientPath puts refusals
 * in front of it, and DiskPath bypasses it for absolute names.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <system_error>

#include "platform/TextCodec.h"

namespace {

// Computed once on first use, falling back to the current folder if the link cannot be read.
// SetProgramFolder assigns to this same object, so a reference from ProgramFolder sees the change.
std::filesystem::path& programFolderSlot() {
  static std::filesystem::path folder = [] {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
  }();
  return folder;
}

// The entry of dir named like component without regard to ASCII case, if there is one.
std::optional<std::string> findNoCase(const std::filesystem::path& dir, const std::string& component) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return std::nullopt;
  const std::string wanted = GbkLowerAscii(component);  // UTF-8 bytes >= 0x80 are never folded
  for (; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    std::string name = it->path().filename().string();
    if (name.size() == wanted.size() && GbkLowerAscii(name) == wanted) return name;
  }
  return std::nullopt;
}

// With "pic/hand.cur" on disk, "Pic\HAND.CUR" resolves to it one component at a time. After the
// first component that is found nowhere, lookups stop, as nothing can exist below it.
std::filesystem::path resolve(const std::vector<std::string>& components) {
  std::filesystem::path path = ProgramFolder();
  bool exists = true;
  for (const std::string& gbk : components) {
    std::string name = GbkToUtf8(gbk);
    if (exists && name != "..") {
      std::error_code ec;
      if (!std::filesystem::exists(path / name, ec)) {
        if (auto match = findNoCase(path, name)) name = *match;
        else exists = false;
      }
    }
    path /= name;
  }
  return path;
}

bool hasDrivePrefix(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

}  // namespace

const std::filesystem::path& ProgramFolder() { return programFolderSlot(); }

void SetProgramFolder(std::filesystem::path folder) { programFolderSlot() = std::move(folder); }

std::vector<std::string> SplitClientName(std::string_view gbkName) {
  std::vector<std::string> parts;
  std::string current;
  auto flush = [&] {
    if (!current.empty() && current != ".") parts.push_back(current);
    current.clear();
  };
  for (size_t i = 0; i < gbkName.size();) {
    // Stepping by whole characters keeps a second byte equal to "\" inside its component.
    size_t n = GbkCharLength(gbkName, i);
    if (n == 1 && (gbkName[i] == '\\' || gbkName[i] == '/')) flush();
    else current.append(gbkName.substr(i, n));
    i += n;
  }
  flush();
  return parts;
}

std::filesystem::path ClientPath(std::string_view gbkName) { return resolve(SplitClientName(gbkName)); }

std::string NormalClientName(std::string_view gbkName) {
  const bool absolute = !gbkName.empty() && gbkName.front() == '/';
  std::vector<std::string> parts;
  for (std::string& part : SplitClientName(gbkName)) {
    // "a\..\..\b" becomes "..\b": the first ".." removes "a", the second finds nothing to remove
    // and is kept.
    if (part == ".." && !parts.empty() && parts.back() != "..") parts.pop_back();
    else parts.push_back(std::move(part));
  }
  std::string out;
  for (const std::string& part : parts) {
    if (absolute) out += '/';
    else if (!out.empty()) out += '\\';
    out += part;
  }
  // "/a/.." folds to no components but still names the root; a relative name that folds away gives
  // an empty string.
  return absolute && out.empty() ? "/" : out;
}

std::filesystem::path DiskPath(std::string_view gbkName) {
  if (gbkName.empty() || gbkName.front() != '/') return ClientPath(gbkName);
  return std::filesystem::path(GbkToUtf8(NormalClientName(gbkName)));
}

std::optional<std::filesystem::path> OutsideClientPath(std::string_view gbkName) {
  if (gbkName.empty() || gbkName[0] == '\\' || gbkName[0] == '/' || hasDrivePrefix(gbkName)) return std::nullopt;
  // System calls end a path at a NUL, so the file opened would differ from the name checked here.
  if (gbkName.find('\0') != std::string_view::npos) return std::nullopt;
  auto parts = SplitClientName(gbkName);
  // A name such as "." has no components and would resolve to the program folder itself.
  if (parts.empty()) return std::nullopt;
  for (const auto& part : parts)
    if (part == "..") return std::nullopt;
  return resolve(parts);
}

// Separators count just as single-byte characters, so a GBK character with 0x5C as its second byte
// is accepted. A NUL is refused as well.
bool IsPlainName(std::string_view gbkName) {
  if (gbkName.empty() || gbkName == "." || gbkName == "..") return false;
  for (size_t i = 0; i < gbkName.size();) {
    size_t n = GbkCharLength(gbkName, i);
    if (n == 1 && (gbkName[i] == '\\' || gbkName[i] == '/' || gbkName[i] == ':' || gbkName[i] == '\0')) return false;
    i += n;
  }
  return true;
}
