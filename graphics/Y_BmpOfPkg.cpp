/*
 * Looks up a bitmap by name in the mounted picture package and passes it to the inherited stream
 * decoder.
 */
#include "graphics/Y_BmpOfPkg.h"

#include "foundation/VirtualFileSystem.h"

void Y_BmpOfPkg::LoadFromFile(const std::filesystem::path& FileName) {
  TVirtualFile file;
  if (MountedPkgReader() == nullptr || !file.Open(FileName.string())) throw EInvalidGraphic("packge open file fail!");
  LoadFromStream(file);
}
