/*
 * Builds outgoing frames and cuts the received byte stream back into frames. Pack joins length
 * digits, id, text and a check value picked from an MD5 digest, whose start words come from one
 * process-wide settings object. The reader goes by the length digits alone and keeps an unfinished
 * frame between calls.
 */
#include "net/DataPackage.h"

#include <algorithm>

#include "net/WireSettings.h"

namespace {

TPacketCheckSettings& current() {
  static TPacketCheckSettings settings;
  return settings;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool LoadPacketCheckSettings(std::string_view text, TPacketCheckSettings& settings, std::string& error) {
  // Parsing fills a copy, so a refused text leaves the caller's settings as they were.
  TPacketCheckSettings loaded = settings;
  const TNumberSetting table[] = {
      {"Word0", &loaded.Words[0], UINT32_MAX},
      {"Word1", &loaded.Words[1], UINT32_MAX},
      {"Word2", &loaded.Words[2], UINT32_MAX},
      {"Word3", &loaded.Words[3], UINT32_MAX},
  };
  if (!LoadNumberSettings(text, table, error)) return false;
  settings = loaded;
  return true;
}

const TPacketCheckSettings& CurrentPacketCheckSettings() { return current(); }

void SetPacketCheckSettings(const TPacketCheckSettings& settings) { current() = settings; }

TPacketCheckValue PacketCheckValue(std::string_view bytes, const TPacketCheckSettings& settings) {
  const TMd5Digest d = Md5Digest(bytes, settings.Words);
  return {d[0], d[3], d[4], d[7], d[9], d[12], d[13], d[14]};
}

uint8_t TPackIDDataPack::TakePackID() {
  uint8_t id = nextPackID_;
  nextPackID_ = id == 255 ? 1 : uint8_t(id + 1);
  return id;
}

bool TDataPackCheck::Pack(std::string_view text, std::string& frame) {
  const size_t length = kPacketOverhead + text.size();
  // The text may have at most 65535 - 9 = 65526 bytes.
  if (length > kMaxFrameLength) return false;
  static const char* digits = "0123456789ABCDEF";
  frame.clear();
  frame.reserve(kFrameLengthDigits + length);
  // Highest digit first: a 3-byte text gives length 12 and "000C".
  for (int shift = 12; shift >= 0; shift -= 4) frame += digits[(length >> shift) & 15];
  frame += char(TakePackID());
  frame += text;
  // Computed before the check bytes are appended, and without the length digits.
  const TPacketCheckValue check =
      PacketCheckValue(std::string_view(frame).substr(kFrameLengthDigits));
  frame.append(reinterpret_cast<const char*>(check.data()), check.size());
  return true;
}

int ParseFrameLength(std::string_view digits) {
  if (digits.size() != kFrameLengthDigits) return -1;
  int value = 0;
  for (char c : digits) {
    int d = hexDigit(c);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

bool TIncomingFrameReader::Feed(const char* data, size_t size, std::vector<std::string>& frames,
                                std::string& error) {
  if (failed_) {
    error = "the stream is already broken";
    return false;
  }
  while (size > 0) {
    if (partial_.size() < kFrameLengthDigits) {
      size_t take = std::min(size, kFrameLengthDigits - partial_.size());
      partial_.append(data, take);
      data += take;
      size -= take;
      if (partial_.size() < kFrameLengthDigits) break;
      int length = ParseFrameLength(partial_);
      // Without a valid length the next frame's start cannot be found, so the failure is
      // permanent. Frames completed earlier in this call stay in the list.
      if (length < 0) {
        failed_ = true;
        error = "a frame's length field is not hexadecimal";
        partial_.clear();
        return false;
      }
      wanted_ = kFrameLengthDigits + size_t(length);
      partial_.reserve(wanted_);
    }
    // After "0000" this takes nothing, and the four digits alone complete the frame.
    size_t take = std::min(size, wanted_ - partial_.size());
    partial_.append(data, take);
    data += take;
    size -= take;
    if (partial_.size() == wanted_) {
      frames.push_back(std::move(partial_));
      // A moved-from string has unspecified content; the next frame's digits need an empty one.
      partial_.clear();
      wanted_ = 0;
    }
  }
  return true;
}
