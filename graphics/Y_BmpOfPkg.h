#pragma once
// The bitmap reader for files inside the picture package.

#include <string_view>

#include "graphics/Y_BmpFile.h"

class Y_BmpOfPkg : public TBmpFile {
 public:
  using TBmpFile::TBmpFile;
  // Opens the name in the mounted picture package; raises EInvalidGraphic
  // "packge open file fail!" when it cannot.
  void LoadFromFile(const std::filesystem::path& FileName) override;
};
