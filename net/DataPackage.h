#pragma once
// Framing. What the client sends: four upper-case hex digits giving the length of the
// rest, the packet id (1 to 255), the text, and an 8-byte check value of id + text. What
// it receives: four hex digits N and N bytes (flag and text), nothing else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Gamemd5.h"
#include "foundation/unitInter.h"

// The start words of the check digest; they must equal the server's. The defaults are
// the client's own and a deployment loads the server's over them.
struct TPacketCheckSettings {
  TMd5ChainingWords Words = {0x3D5A9C71u, 0xE24B08F6u, 0x91C7D35Au, 0x4F06B2E8u};
};

// Keys "Word0".."Word3" (see LoadNumberSettings).
bool LoadPacketCheckSettings(std::string_view text, TPacketCheckSettings& settings, std::string& error);
const TPacketCheckSettings& CurrentPacketCheckSettings();
void SetPacketCheckSettings(const TPacketCheckSettings& settings);

using TPacketCheckValue = std::array<uint8_t, 8>;

// Bytes 0, 3, 4, 7, 9, 12, 13 and 14 of the digest, raw.
TPacketCheckValue PacketCheckValue(std::string_view bytes,
                                   const TPacketCheckSettings& settings = CurrentPacketCheckSettings());

// The largest number the four-digit length field holds.
inline constexpr size_t kMaxFrameLength = 0xFFFF;
inline constexpr size_t kFrameLengthDigits = 4;
inline constexpr size_t kPacketOverhead = 1 + 8;  // packet id and check value

class TPackIDDataPack : public VObject {
 public:
  // 1, 2, ..., 255, 1, ...
  uint8_t TakePackID();
  uint8_t NextPackID() const { return nextPackID_; }
  void ResetPackID() { nextPackID_ = 1; }

 private:
  uint8_t nextPackID_ = 1;
};

class TDataPackCheck : public TPackIDDataPack {
 public:
  // The whole outgoing frame of text. False (nothing framed, no id used) when the frame's
  // length would not fit the length field.
  bool Pack(std::string_view text, std::string& frame);
};

// Cuts a received byte stream into frames: each is the four digits and the N bytes
// behind them. Bounded: a frame never holds more than 4 + 0xFFFF bytes.
class TIncomingFrameReader {
 public:
  // Appends every frame completed by these bytes to frames. False once the stream is
  // malformed (a length field that is not hexadecimal); error says why and the reader
  // takes nothing more.
  bool Feed(const char* data, size_t size, std::vector<std::string>& frames, std::string& error);
  // True while part of a frame has arrived.
  bool InFrame() const { return !partial_.empty(); }

 private:
  std::string partial_;
  size_t wanted_ = 0;  // the frame's whole size once its length is known
  bool failed_ = false;
};

// Four hex digits (either case), or -1.
int ParseFrameLength(std::string_view digits);
