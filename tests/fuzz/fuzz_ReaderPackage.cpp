// fuzz-deps: foundation writers
// fuzz-max-len: 1048576
// A package file comes from the disk as it is: its directory may lie about everything.
#include <cstdint>
#include <fstream>
#include <string>

#include "foundation/ReaderPackage.h"
#include "foundation/VirtualFileSystem.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/writers/PackageWriter.h"

namespace {

std::string u32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

const std::filesystem::path& scratchFile() {
  static const std::filesystem::path path = FuzzScratchFolder("fuzz-package-") / "input.pak";
  return path;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  // One entry "a.xml" of 2 bytes: head, name, padding to 24, offset table, size table, body.
  std::string one = "KPAK\x01" + u32(34) + u32(1) + u32(32) + std::string("a.xml\0\0", 7) + u32(32) + u32(2) + "AB";
  std::string two = "KPAK\x01" + u32(44) + u32(2) + u32(40) + std::string("b\0pic\\c.fhe\0", 12) + u32(40) + u32(41) +
                    u32(1) + u32(3) + "xyzw";
  // A directory of 20,000 names (about 700 KiB), as the packer writes one.
  std::vector<TPackageEntry> many;
  for (int i = 0; i < 20000; ++i) many.push_back({"pic\\n" + std::to_string(i) + ".fhe", std::to_string(i % 7)});
  return {one, two, BuildPackage({{"a.xml", "AB"}, {"pic\\c.fhe", "xyzw"}}).Bytes, BuildPackage(many).Bytes};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TPkgReader reader(scratchFile());
  reader.ForEachEntry(
      [&](const std::string& name, intptr_t, intptr_t) {
        TPkgFile file(&reader);
        if (!file.Open(name)) return;
        char buf[64];
        while (file.Read(buf, sizeof buf) > 0) {
        }
      },
      0, 0);
  reader.Exists("a.xml");
  reader.GetEntrySize("pic\\c.png");
  return 0;
}
