#pragma once
// The resource kit written into a program folder of the test's own, its package mounted,
// and a resource set with the server list's lists loaded from it: the real names the
// scene asks for, drawn as the kit draws them.

#include <filesystem>

#include "foundation/LocalCfg.h"
#include "foundation/VirtualFileSystem.h"
#include "graphics/ScreenScale.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"
#include "tools/kit/KitWriter.h"

class TShellKitFolder {
 public:
  TShellKitFolder() : saved_(ProgramFolder()), savedCfg_(LocalCfg) {
    SetProgramFolder(folder_.Path());
    SetScreenScale(1.0L);
    WriteKit(folder_.Path());
    InitializeVFS({folder_.Path() / kKitPackageName});
  }
  ~TShellKitFolder() {
    FinalizeVFS();
    SetProgramFolder(saved_);
    SetScreenScale(1.0L);
    LocalCfg = savedCfg_;
  }
  TShellKitFolder(const TShellKitFolder&) = delete;
  TShellKitFolder& operator=(const TShellKitFolder&) = delete;
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  TTempFolder folder_;
  std::filesystem::path saved_;
  TLocalCfg savedCfg_;
};
