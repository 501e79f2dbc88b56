#include "shell/SoundVersion.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/LoaderCfg.h"
#include "foundation/NumberText.h"
#include "foundation/ProfileIniFile.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kSoundLoaderCfg = "SoundLoaderCfg.vol";

// "SoundVersion" of a file's section; 0 when the file, the key or a number is missing.
double readVersion(const std::filesystem::path& file, std::string_view section) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return 0;
  try {
    const std::optional<std::string> text = TProfileIniFile(file).FindValue(section, "SoundVersion");
    if (!text) return 0;
    // Read without the C locale, which the browser's toolkit may have changed.
    const std::optional<double> version = ParseDouble(*text);
    if (!version) {
      DebugOutput("sound pack: the SoundVersion of " + Utf8ToGbk(file.filename().string()) + " is no number");
      return 0;
    }
    return *version;
  } catch (const std::exception& e) {
    DebugOutput(std::string("sound pack: ") + e.what());
    return 0;
  }
}

}  // namespace

std::string SoundVersionText(double version) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof(text), version);
  return ec == std::errc() ? std::string(text, end) : "0";
}

bool TDownLoadSoundThread::Execute() {
  const std::filesystem::path loader = ClientPath("..\\Y_Loader.exe");
  std::string error;
  if (!SpawnProgram(loader, {"Sound", "KRT", "KRT\\SoundLoaderCfg.vol", SoundVersionText(version_)},
                    loader.parent_path(), error)) {
    DebugOutput("sound pack: the loader cannot start: " + Utf8ToGbk(error));
    return false;
  }
  return true;
}

void CheckSoundVersion() {
  const std::filesystem::path installedFile = ClientPath(kSoundLoaderCfg);
  if (ReadIsDownLoading(installedFile)) return;
  const double newest = readVersion(ClientPath("..\\Y_Models.vol"), "KRT");
  const double installed = readVersion(installedFile, "General");
  if (!(newest > installed)) return;
  // Marked only once the loader runs: a mark without a loader would block every later check.
  if (TDownLoadSoundThread(newest).Execute()) WriteIsDownLoading(installedFile, "1");
}
