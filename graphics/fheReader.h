#pragma once
// Block-coded pictures (".fhe"): a 32-byte header, an alpha plane (raw or run-length
// coded) and a colour plane of 8 x 8 blocks, each plane optionally packed with LZ4. The
// decoder works on the whole file in memory, writes straight into the caller's pixels and
// allocates nothing: its scratch area is the caller's. Every failure returns false.

#include <cstddef>
#include <cstdint>

struct TFheImageInfo {
  uint32_t Value = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t WorkSize = 0;
};

// The destination: 32-bit ARGB pixels (Format 1).
struct TFheTarget {
  void* Bits = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;
  int32_t Format = 0;
};

// Flags (header byte 26).
inline constexpr uint8_t kFheConstAlpha = 0x01;
inline constexpr uint8_t kFheConstColour = 0x02;
inline constexpr uint8_t kFheAlphaLz4 = 0x04;
inline constexpr uint8_t kFheColourLz4 = 0x08;
inline constexpr uint8_t kFheAlphaRaw = 0x10;

// The largest picture taken; the loader sizes a surface to the header before decoding.
inline constexpr uint64_t kFheMaxPixels = uint64_t{1} << 26;

// True when [First, Last) holds at least 32 bytes starting with "FRG" 0x0E; fills Info.
bool FheReadHeader(const uint8_t* First, const uint8_t* Last, TFheImageInfo* Info);

// The most scratch space a decode of a Width x Height picture can use, whatever its file
// holds: the alpha plane, then the larger of the unpacked alpha runs and the unpacked colour
// plane with its palette.
uint64_t FheMostWorkNeeded(uint32_t Width, uint32_t Height);

// For the loader, before it sizes anything: width and height fit a signed 32-bit value,
// Width x Height is at most kFheMaxPixels and WorkSize is no more than FheMostWorkNeeded
// nor than a decode of a file of this size can use.
bool FheHeaderIsSane(const TFheImageInfo& Info, size_t FileSize);

// Decodes the file into Target using the scratch area [Work, WorkEnd). On false the
// target may be partly written.
bool FheDecode(const uint8_t* First, const uint8_t* Last, const TFheTarget& Target, uint8_t* Work, uint8_t* WorkEnd);

// Expands a run-length coded alpha plane; true only when the control stream, the data
// stream and the output end exactly together.
bool FheDecodeAlphaRuns(uint8_t* Out, uint8_t* OutEnd, const uint8_t* Src, const uint8_t* SrcEnd);

// Reads one variable-length count whose first byte's top Prefix bits (0 or 2) belong to
// the caller; moves Cursor past it. False when it runs past End or over 5 bytes.
bool FheReadCount(const uint8_t*& Cursor, const uint8_t* End, int Prefix, uint64_t& Count);

// Decodes the colour plane's blocks into Target. Alpha has AlphaStep bytes a row (0: one
// row for all); [Work, WorkEnd) is free scratch space for the palette.
bool FheDecodeColorPlane(const TFheTarget& Target, const uint8_t* Content, const uint8_t* ContentEnd,
                         const uint8_t* Alpha, size_t AlphaStep, uint8_t* Work, uint8_t* WorkEnd);

// Count 3-byte colours (blue, green, red) to 32-bit words with 0 on top.
void FheUnpackPalette(uint32_t* Dest, const uint8_t* Src, size_t Count);

// Block routines. Dst is the block's top-left pixel, Pitch the target's row step; w x h
// the block's size. Colours are 32-bit words with 0 on top; the alpha is put on top.
// Kinds 0 and 4: rows of 8 indices of b bits (b bytes a row), one alpha for the block.
void FheBlockIndexed1(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices, uint8_t Alpha);
void FheBlockIndexed2(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices, uint8_t Alpha);
void FheBlockIndexed3(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices, uint8_t Alpha);
void FheBlockIndexed4(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices, uint8_t Alpha);
// Kinds 1 and 5: w indices a row packed without gaps, each pixel's alpha from the plane.
void FheBlockIndexedAlpha1(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices,
                           const uint8_t* Alpha, size_t AlphaStep);
void FheBlockIndexedAlpha2(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices,
                           const uint8_t* Alpha, size_t AlphaStep);
void FheBlockIndexedAlpha3(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices,
                           const uint8_t* Alpha, size_t AlphaStep);
void FheBlockIndexedAlpha4(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Indices,
                           const uint8_t* Alpha, size_t AlphaStep);
void FheBlockSingleColor(uint8_t* Dst, int32_t Pitch, int w, int h, uint32_t Colour, uint8_t Alpha);
void FheBlockSingleColorAlpha(uint8_t* Dst, int32_t Pitch, int w, int h, uint32_t Colour, const uint8_t* Alpha,
                              size_t AlphaStep);
// Kind 6: Src is the source block's top-left pixel in the target; t the variant (0 to 5).
void FheBlockCopy(uint8_t* Dst, int32_t Pitch, int w, int h, const uint8_t* Src, int t, const uint8_t* Alpha,
                  size_t AlphaStep);
// Kind 7: colours 8 a row with one alpha / w a row with each pixel's alpha.
void FheBlockDirect(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, uint8_t Alpha);
void FheBlockDirectAlpha(uint8_t* Dst, int32_t Pitch, int w, int h, const uint32_t* Colours, const uint8_t* Alpha,
                         size_t AlphaStep);
