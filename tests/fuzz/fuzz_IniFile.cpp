// fuzz-deps: foundation
// Settings files come from other programs and from users' hands: both readers must take
// any bytes, the fast reader's rewrite must read back to what it held, and a profile
// write must store its value.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ProfileIniFile.h"
#include "foundation/UnitFastIniFile.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {
      "; c\r\n[general]\r\nUserName=bob\r\nHostPort = 3000\r\n\r\n[General]\r\nfps=60\r\n",
      "[a]\nk\n=v\n[]\n[b]x\n;\n[a]\nK=2",
      std::string("[s]\nk=\0v\n[\xD5\x5C]\n\x81\x41=1\n", 19),
  };
}

namespace {

const std::filesystem::path& folder() { return FuzzScratchFolder("fuzz-ini-"); }

void write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Everything a file holds, in output order.
std::string contents(const TFastIniFile& ini) {
  std::string all;
  std::vector<std::string> sections, lines;
  ini.ReadSections(sections);
  for (const std::string& s : sections) {
    ini.ReadSectionValues(s, lines);
    all += "[" + s + "]\n";
    for (const std::string& l : lines) all += l + "\n";
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto file = folder() / "in.vol", copy = folder() / "out.vol";
  write(file, in);

  std::string text;
  std::string held;
  {
    TFastIniFile ini(file);
    held = contents(ini);
    text = ini.FileText();
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    for (const std::string& s : sections) ini.ReadInteger(s, "fps", 60);
  }
  write(copy, text);
  {
    TFastIniFile again(copy);
    if (contents(again) != held || again.FileText() != text) std::abort();
  }

  TProfileIniFile profile(file);
  profile.ReadString("general", "UserName", "");
  profile.ReadInteger("General", "HostPort", 3000);
  profile.WriteString("general", "UserName", "fuzz");
  if (profile.ReadString("general", "UserName", "") != "fuzz") std::abort();
  return 0;
}
