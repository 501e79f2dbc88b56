#pragma once
// A program folder of its own for sound tests: the settings files, sound files on disk and
// in a mounted picture package, and a recording sound backend that shows what was played.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "model/SoundCfg.h"
#include "platform/Paths.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TempFolder.h"

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() : savedFolder_(ProgramFolder()) { SetProgramFolder(temp_.Path()); }
  ~SoundTest() override {
    FreeSoundConfig();
    CloseLocalCfg();
    FinalizeVFS();
    SetProgramFolder(savedFolder_);
  }

  // name is relative to the program folder, written with "/".
  void WriteFile(const std::string& name, const std::string& bytes) { temp_.Write(name, bytes); }
  void MakeFolder(const std::string& name) { std::filesystem::create_directories(temp_.Path() / name); }
  void MountPackage(const std::vector<TPackageEntry>& entries) {
    InitializeVFS({temp_.Write("sound.pak", BuildPackage(entries).Bytes)});
  }
  void LoadLocalSettings(const std::string& text) {
    WriteFile("LocalCfg.vol", text);
    LoadLocalCfg();
  }
  const std::filesystem::path& Folder() const { return temp_.Path(); }

  SoundLog& Log() { return backend_.Log(); }

 private:
  TTempFolder temp_;
  std::filesystem::path savedFolder_;
  RecordingSoundBackendScope backend_;
};
