/*
 * Reads and writes single keys of the loader's INI files. Each call opens the file named by its
 * caller and keeps nothing between calls; exceptions are logged and turned into false.
 */
#include "foundation/LoaderCfg.h"

#include <exception>
#include <string>

#include "foundation/ProfileIniFile.h"
#include "foundation/UnitFastIniFile.h"
#include "platform/DebugOutput.h"

namespace {

constexpr std::string_view kSection = "General";

bool writeKey(const std::filesystem::path& fileName, std::string_view key, std::string_view value) {
  try {
    // Constructing the file object is inside the try as well, so a failure there is also reported
    // as false.
    TProfileIniFile(fileName).WriteString(kSection, key, value);
    return true;
  } catch (const std::exception& e) {
    DebugOutput(std::string("LoaderCfg: ") + e.what());
    return false;
  }
}

}  // namespace

bool WriteIsDownLoading(const std::filesystem::path& fileName, std::string_view value) {
  return writeKey(fileName, "IsDownLoading", value);
}

bool WriteProgramUpdateSign(const std::filesystem::path& fileName, std::string_view value) {
  return writeKey(fileName, "ProgramUpdateSign", value);
}

bool ReadIsDownLoading(const std::filesystem::path& fileName) {
  try {
    // The comparison is with the exact text, so "01" or "2" counts as false although the flag rule
    // of the INI classes would call them true.
    return TFastIniFile(fileName).ReadString(kSection, "IsDownLoading", "0") == "1";
  } catch (const std::exception& e) {
    DebugOutput(std::string("LoaderCfg: ") + e.what());
    return false;
  }
}
