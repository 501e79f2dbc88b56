/*
 * Builds the sound configuration from two optional files, so that a failure in one leaves the
 * other's part usable. Folder texts are checked once, while loading; sound file names stay in the
 * settings object and are checked at each lookup. A folder must be a single plain name, whereas a
 * sound name may pass through sub-folders but not upwards. A refused folder or sound name turns
 * into the empty text, and a refused region line is dropped.
 */
#include "model/SoundCfgBase.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "foundation/IniFile.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/ReadOnlyFile.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kSection = "general";

// The text without its last character when that character is a "\" or "/" of its own
// (never the second byte of a double-byte character).
std::string_view withoutTrailingSeparator(std::string_view text) {
  // Steps by whole characters, because the second byte of a GBK character can equal the backslash
  // and a look at the final byte alone could cut that character in half. For "Sound\" last ends at
  // 5, which is size - 1, and "Sound" is returned.
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) last = i;
  if (!text.empty() && last == text.size() - 1 && (text[last] == '\\' || text[last] == '/'))
    return text.substr(0, last);
  return text;
}

// A name relative to the folder it is looked up in, which may hold sub-folders but never
// climbs out of it.
bool isRelativeFileName(std::string_view name) {
  // With an empty sound folder the name begins the path, so a leading separator or a drive letter
  // would lead away from the program folder.
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  for (const std::string& part : SplitClientName(name))
    if (part == "..") return false;
  return true;
}

std::string readFolder(TFastIniFile& settings, std::string_view key) {
  std::string value = settings.ReadString(kSection, key, "");
  if (value.empty() || IsPlainFolderText(value)) return value;
  DebugOutput("SoundCfg.vol: [general] " + std::string(key) + "=" + value +
              " is not a plain folder name; ignored");
  // The empty text makes a refused folder act like a missing key.
  return {};
}

std::unique_ptr<TFastIniFile> readSettings() {
  const std::filesystem::path path = ClientPath("SoundCfg.vol");
  std::error_code ec;
  // With the error code a failing check does not throw; it counts as a missing file and is not
  // logged.
  if (!std::filesystem::exists(path, ec)) return nullptr;
  try {
    return std::make_unique<TFastIniFile>(path, false);
  } catch (const EIniFileError& e) {
    DebugOutput(std::string("SoundCfg.vol: ") + e.what());
    return nullptr;
  }
}

// The whole of "RegionCfg.vol", or nullopt when it is missing or cannot be read.
std::optional<std::string> readRegionFile() {
  auto file = TReadOnlyFile::Open(ClientPath("RegionCfg.vol"));
  if (!file) return std::nullopt;
  const int64_t size = file->Size();
  // The limit applies before the buffer is allocated, and a negative size counts as a failed read.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxIniFileBytes) {
    DebugOutput("RegionCfg.vol: cannot be read or is too large; no region map");
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size), '\0');
  const int64_t got = size > 0 ? file->ReadAt(0, text.data(), text.size()) : 0;
  if (got < 0) {
    DebugOutput("RegionCfg.vol: read failed; no region map");
    return std::nullopt;
  }
  // A read may deliver fewer bytes than the size promised; the cut keeps the leftover zero fill
  // from reaching the parser.
  text.resize(static_cast<size_t>(got));
  return text;
}

}  // namespace

bool IsPlainFolderText(std::string_view gbkText) { return IsPlainName(withoutTrailingSeparator(gbkText)); }

TRegionMap ParseRegionMap(std::string_view text) {
  TRegionMap map;
  for (const IniTextLine& line : SplitIniLines(text)) {
    const size_t eq = line.text.find('=');  // "=" is never the second byte of a character
    if (eq == std::string_view::npos) continue;
    const std::string_view key = TrimIni(line.text.substr(0, eq));
    const std::string_view value = TrimIni(line.text.substr(eq + 1));
    if (!value.empty() && !IsPlainFolderText(value)) {
      DebugOutput("RegionCfg.vol: " + std::string(key) + "=" + std::string(value) +
                  " is not a plain folder name; skipped");
      continue;
    }
    // An existing key is left alone by emplace. Refused lines never get here, so a later valid
    // line of the same key still counts. Empty values are kept, and a line starting with "=" gives
    // the empty key.
    map.emplace(key, value);
  }
  return map;
}

std::string TSoundConfig::SoundFileOf(std::string_view key) const {
  if (!Settings) return {};
  std::string name = Settings->ReadString(kSection, key, "");
  if (name.empty() || isRelativeFileName(name)) return name;
  DebugOutput("SoundCfg.vol: [general] " + std::string(key) + "=" + name + " leaves the sound folder; ignored");
  return {};
}

TSoundConfig ReadSoundConfig() {
  TSoundConfig config;
  config.Settings = readSettings();
  if (config.Settings) {
    config.SoundFolder = readFolder(*config.Settings, "Sound");
    config.ManFolder = readFolder(*config.Settings, "Man");
    config.WomanFolder = readFolder(*config.Settings, "Woman");
  }
  if (auto text = readRegionFile()) config.RegionMap = ParseRegionMap(*text);
  return config;
}
