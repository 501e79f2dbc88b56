/*
 * Holds the client's global settings and fills them at start-up. LoadGamePublic reads the loader
 * file into LoaderCfg, stamps the client version into that file, then derives screen size and
 * frame rate from LocalCfg, which must be loaded by then. File failures are logged and do not stop
 * the later steps.
 */
#include "foundation/GamePublic.h"

#include <algorithm>
#include <exception>

#include "foundation/IniFile.h"
#include "foundation/LocalCfg.h"
#include "foundation/ProfileIniFile.h"
#include "foundation/UnitFastIniFile.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

int32_t GameFrameRate = 60;
int32_t GameScreenWidth = 800;
int32_t GameScreenHeight = 600;
IMainFormControl* MainFormControl = nullptr;
TLoaderCfg LoaderCfg;

namespace {

constexpr std::string_view kSection = "General";
constexpr int32_t kMaxFrameRate = 1000;

void readLoaderCfg(const std::filesystem::path& path) {
  // The reset comes before the read, so when the file fails part way the fields not yet reached
  // hold defaults, not values of an earlier load.
  LoaderCfg = TLoaderCfg{};
  try {
    TFastIniFile ini(path);
    LoaderCfg.ProgramName = ini.ReadString(kSection, "ProgramName", "");
    LoaderCfg.NewProgramInfoURL = ini.ReadString(kSection, "NewProgramInfoURL", "");
    LoaderCfg.ProgramVersion = ini.ReadString(kSection, "ProgramVersion", "");
    LoaderCfg.IsAutoUpdate = ini.ReadBool(kSection, "IsAutoUpdate", false);
    LoaderCfg.ProgramCaption = ini.ReadString(kSection, "ProgramCaption", "");
    LoaderCfg.ProgramLogo = ini.ReadString(kSection, "ProgramLogo", "");
  } catch (const std::exception& e) {
    DebugOutput(std::string("LoaderCfg: ") + e.what());
  }
}

// The fallback covers text that is not a number, such as an empty value. A missing key was already
// loaded into LocalCfg as "0", which is a number, so the result is then 0 and not 800 or 600.
int32_t screenSize(const std::string& text, std::string_view key, int32_t fallback) {
  if (std::optional<int32_t> value = IniTextToInteger(text)) return *value;
  DebugOutput("LocalCfg: " + std::string(key) + " \"" + text + "\" is not a number; using " + std::to_string(fallback));
  return fallback;
}

}  // namespace

void LoadGamePublic() {
  const std::filesystem::path loader = SettingsFilePath("LoaderCfg.vol");
  readLoaderCfg(loader);
  try {
    // This must follow readLoaderCfg, or LoaderCfg.ProgramVersion would hold the version just
    // written instead of the one found.
    TProfileIniFile(loader).WriteString(kSection, "ProgramVersion", kClientVersion);
  } catch (const std::exception& e) {
    DebugOutput(std::string("LoaderCfg: ") + e.what());
  }
  GameScreenWidth = screenSize(LocalCfg.ScreenWidth, "ScreenWidth", 800);
  GameScreenHeight = screenSize(LocalCfg.ScreenHeight, "ScreenHeight", 600);
  GameFrameRate = 60;
  // An fps of 0 or -5 leaves 60, 144 is taken as it is, and 5000 becomes 1000.
  if (LocalCfg.fps > 0) GameFrameRate = std::min(LocalCfg.fps, kMaxFrameRate);
}

void GetClientVersion(std::string& text) { text = std::string(kClientVersion); }

std::unique_ptr<ColorCursor> LoadHandCursor() {
  std::string errors;
  for (std::string_view name : {"pic\\hand.cur", "hand.cur"}) {
    std::string error;
    if (auto cursor = LoadCursorFile(ClientPath(name), error)) return cursor;
    // Errors are gathered and logged only if both names fail; a cursor found at the second name
    // leaves no log line.
    errors += (errors.empty() ? "" : "; ") + error;
  }
  DebugOutput("LoadHandCursor: " + Utf8ToGbk(errors) + "; the default cursor stays");
  return nullptr;
}
