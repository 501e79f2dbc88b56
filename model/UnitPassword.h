#pragma once
// The logon hand-over between the launcher and this client, and the password routines.
//
// The hand-over travels in a named shared-memory block of 788 bytes under the name
// id + uptime seconds (the id: 10 characters from the launcher's command line). Texts are
// 64-byte slots (the bytes, then zeros; longer texts cut to 64 bytes), integers 32-bit
// little-endian:
//   0 user name, 64 password (stored form), 128 taken marker (0 written, -1 taken),
//   132 the block's own name, 196 main-server Name, 260 Host, 324 Port, 328 Value,
//   332 Index, 336 ticket text, 400 ticket number, 404-787 zero.
// The block comes from another process: every slot is read within its 64 bytes, and a
// block of another size or another user, or whose name check differs, is never taken.
//
// The stored form of a password is the hex text of the password scrambled with the
// computer's key; the scrambler only obscures, it does not protect.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/UserLogonData.h"
#include "protocol/ServerRecords.h"

class SharedMemory;

inline constexpr size_t kHandOverBlockSize = 788;
inline constexpr size_t kHandOverTextSlot = 64;
inline constexpr size_t kLauncherIdLength = 10;
// How many seconds back a reader looks for the block.
inline constexpr int kHandOverSearchSeconds = 500;
inline constexpr uint32_t kHandOverWaitMs = 20000;

using THandOverBytes = std::array<uint8_t, kHandOverBlockSize>;

THandOverBytes EncodeHandOverBlock(const TLogonHandOverBlock& block);
TLogonHandOverBlock DecodeHandOverBlock(const uint8_t* bytes);

// Whole seconds since the computer started, the clock both sides name blocks by.
int64_t UptimeSeconds();

// The block name: id + decimal seconds.
std::string HandOverBlockName(std::string_view id, int64_t seconds);

// A launcher id can become part of a block name: exactly 10 ASCII letters or digits.
bool IsLauncherId(std::string_view id);

class TPasswordCom {
 public:
  TPasswordCom();
  ~TPasswordCom();
  TPasswordCom(const TPasswordCom&) = delete;
  TPasswordCom& operator=(const TPasswordCom&) = delete;

  TLogonHandOverBlock& Block() { return block_; }

  // Looks for the block under id + (seconds - k), k = 0 .. 499, takes the first whose
  // name check reads exactly its name (setting its taken marker to -1) and keeps that
  // mapping open. False when none is found or the id is not a launcher id.
  bool ReadBlock(std::string_view id) { return ReadBlockAt(id, UptimeSeconds()); }
  bool ReadBlockAt(std::string_view id, int64_t seconds);

  // Publishes the local block under id + seconds with the taken marker 0 and the name
  // check set. The block must be new: one that already exists under the name is not
  // this client's, and a password is never written into it.
  bool Publish(std::string_view id) { return PublishAt(id, UptimeSeconds()); }
  bool PublishAt(std::string_view id, int64_t seconds);
  const std::string& PublishedName() const { return name_; }

  // Polls the published block every 10 ms until its taken marker is not 0 or timeoutMs
  // have passed, then closes it (the block is removed). True when it was taken.
  bool WaitTaken(uint32_t timeoutMs = kHandOverWaitMs);

 private:
  TLogonHandOverBlock block_;
  std::unique_ptr<SharedMemory> mapping_;
  std::string name_;
};

// Ten characters drawn from the first 60 of the id alphabet.
std::string NewLauncherId();

// Fills the communicator's block from the logon data (the ticket when withTicket or the
// hand-ticket-on flag is set; a plain password in its stored form), draws an id and
// publishes the block. False when it could not be published.
bool HandOverLogon(TPasswordCom& communicator, bool withTicket, std::string& id);

// The machine's serial (platform MachineSerial): the volume serial of the root file
// system; 123456789 when it cannot be read.
uint32_t GetMachineSerial();
// Its eight upper-case hex digits: the key of the stored password form.
std::string MachineKey();

// The stored form of a password: hex text of the password scrambled with the machine key.
std::string StoredPasswordForm(std::string_view plain);

class TPasswordServer {
 public:
  // Plain := the stored bytes unscrambled with the computer's key; the stored bytes are
  // wiped. False on any error.
  static bool DecipherStoredPassword(std::string& storedBytes, std::string& plain);
};

// The MD5 of the lower-cased password as 32 upper-case hex digits. A stored-form text is
// first decoded and deciphered; the deciphered copy is wiped. False (and no digest) when
// a stored text is not hex.
bool PasswordDigest(bool passwordIsPlain, std::string_view text, std::string& digest);
