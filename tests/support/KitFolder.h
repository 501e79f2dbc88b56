#pragma once
// The resource kit written into a program folder of the test's own, its package mounted, at
// scale 1: the real names the client asks for, drawn as the kit draws them. The program
// folder, the scale and the settings before it come back when it goes. Header only: the
// users link the kit themselves.

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"
#include "tools/kit/KitWriter.h"

class TKitFolder {
 public:
  // below: the program folder is that folder inside the scratch folder, so that the per-user
  // files (the cookie file) land in the scratch folder above it; empty: the scratch folder.
  explicit TKitFolder(const std::string& below = {})
      : program_(below.empty() ? folder_.Path() : folder_.Path() / below),
        saved_(ProgramFolder()),
        savedCfg_(LocalCfg) {
    std::filesystem::create_directories(program_);
    SetProgramFolder(program_);
    SetScreenScale(1.0L);
    written_ = WriteKit(program_);
    InitializeVFS({program_ / kKitPackageName});
  }
  ~TKitFolder() {
    FinalizeVFS();
    SetProgramFolder(saved_);
    SetScreenScale(1.0L);
    LocalCfg = savedCfg_;
  }
  TKitFolder(const TKitFolder&) = delete;
  TKitFolder& operator=(const TKitFolder&) = delete;

  // The program folder.
  const std::filesystem::path& Path() const { return program_; }
  // The kit's files, as WriteKit reports them.
  const std::vector<std::string>& Written() const { return written_; }

 private:
  TTempFolder folder_;
  std::filesystem::path program_;
  std::filesystem::path saved_;
  TLocalCfg savedCfg_;
  std::vector<std::string> written_;
};
