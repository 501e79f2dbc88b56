#pragma once
// Builds picture packages for the resource kit and tests: a 17-byte head (5 signature bytes, total size, entry
// count, directory end), the zero-ended names, padding to a multiple of 4, the offset table,
// the size table, then the bodies in order. Tests break a package by patching the image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TPackageEntry {
  std::string Name;  // stored lower-cased (GBK-aware) with "/" turned into "\", as a packer does
  std::string Body;
};

struct TPackageImage {
  std::string Bytes;
  size_t OffsetsAt = 0;  // where the offset table starts
  size_t SizesAt = 0;    // where the size table starts
  size_t DirEnd = 0;

  void PutU32(size_t at, uint32_t value);
  void SetTotal(uint32_t value) { PutU32(5, value); }
  void SetCount(uint32_t value) { PutU32(9, value); }
  void SetDirEnd(uint32_t value) { PutU32(13, value); }
  void SetEntryOffset(size_t i, uint32_t value) { PutU32(OffsetsAt + 4 * i, value); }
  void SetEntrySize(size_t i, uint32_t value) { PutU32(SizesAt + 4 * i, value); }
};

TPackageImage BuildPackage(const std::vector<TPackageEntry>& entries);
