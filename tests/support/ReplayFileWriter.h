#pragma once
// Replay files built byte by byte from the layout, apart from the unit that writes them, so
// tests can compare what the unit writes and feed it damaged files.

#include <cstdint>
#include <string>
#include <string_view>

struct ReplayRecordFixture {
  std::string GameCode = "KRT";
  std::string ClientVersion = "1.26";
  std::string IdPart1 = "20261219";
  std::string IdPart2 = "0042";
  std::string IdPart3 = "A1B2C3";
  std::string RecorderName = "player";
  std::string IdPart5 = "T17";
  double JoinValue = 3;
  int32_t IdPart6 = 9001;
  int32_t MoneyChange = -250;
  uint8_t Seat = 2;
  bool WonBidding = true;
  bool Kept = false;
  int8_t Multiple = 2;
  int8_t LevelChange = -1;
  int16_t SeatCount = 4;
  std::string GameText = "2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]x";
};

// The 38-byte file header with the given version text and its right digest.
std::string ReplayFixtureFileHeader(std::string_view version = "1.04");
// The 152-byte record header and the body scrambled under the recorder name, digests right.
std::string ReplayFixtureRecord(const ReplayRecordFixture& record);
// Bytes 0-135 of a record's header (what the header digest covers).
std::string ReplayFixtureHeaderPart(const ReplayRecordFixture& record, int32_t bodyLength,
                                    std::string_view bodyDigest);
