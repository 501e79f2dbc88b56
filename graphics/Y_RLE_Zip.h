/*
 * Hands the picture reader's unpacking to LzmaDecompressBuffer and gives the unpacked memory back.
 */
#pragma once
// The unpacking the tile-picture reader calls.

#include <cstdint>
#include <vector>

#include "graphics/Y_LZMA.h"

inline int RLEZipUnpack(const uint8_t* Src, uint32_t SrcSize, uint32_t DstSize, std::vector<uint8_t>& Dst,
                        uint32_t& OutSize) {
  return LzmaDecompressBuffer(Src, SrcSize, DstSize, Dst, OutSize);
}

// The swap frees the capacity, which clear() would keep.
inline void RLEZipFree(std::vector<uint8_t>& Dst) { std::vector<uint8_t>().swap(Dst); }
