/*
 * Passes a logon from one process to another through a named memory block and turns passwords into
 * their stored and digest forms. The sender fills Block(), publishes it and then calls WaitTaken;
 * the reader searches back through the recent seconds for the name, copies the block out and sets
 * the taken marker, which is the signal the sender polls for. Encoding and decoding share one set
 * of offsets, so a field changed in one must be changed in the other. Much of the step order
 * serves to wipe a password before its memory is given up.
 */
#include "model/UnitPassword.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/Gamemd5.h"
#include "foundation/MyCrypt.h"
#include "model/UserLogonData.h"
#include "platform/DebugOutput.h"
#include "platform/Random.h"
#include "platform/Secrets.h"
#include "platform/SharedMemory.h"
#include "platform/SystemInfo.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

// A text slot takes 64 bytes and an integer 4, so a field starts where the one before it ends: 132
// + 64 = 196, 324 + 4 = 328. Both processes must agree on these numbers.
constexpr size_t kUserOffset = 0;
constexpr size_t kPasswordOffset = 64;
constexpr size_t kTakenOffset = 128;
constexpr size_t kNameCheckOffset = 132;
constexpr size_t kServerNameOffset = 196;
constexpr size_t kServerHostOffset = 260;
constexpr size_t kServerPortOffset = 324;
constexpr size_t kServerValueOffset = 328;
constexpr size_t kServerIndexOffset = 332;
constexpr size_t kTicketTextOffset = 336;
constexpr size_t kTicketNumberOffset = 400;

constexpr std::string_view kIdAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWSYZ012345679abcdefghijklmnopqrstuvwxyz";
constexpr int kIdAlphabetUsed = 60;  // so "z" is never drawn
constexpr uint32_t kPollMs = 10;

// Writes no terminator and leaves the rest of the slot as it is, so the buffer must start zeroed.
// A text of the full 64 bytes has no zero after it, which getText accepts.
void putText(THandOverBytes& bytes, size_t offset, std::string_view text) {
  std::string_view cut = GbkTruncate(text, kHandOverTextSlot);
  std::memcpy(bytes.data() + offset, cut.data(), cut.size());
}

// Shifting an unsigned copy fixes the byte order whatever the processor uses: 7000 (0x1B58) is
// stored as 58 1B 00 00, and -1 as four FF bytes.
void putInt(THandOverBytes& bytes, size_t offset, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A slot's text ends at its first zero byte or at the slot's end.
std::string getText(const uint8_t* bytes, size_t offset) {
  const auto* slot = reinterpret_cast<const char*>(bytes + offset);
  size_t n = 0;
  while (n < kHandOverTextSlot && slot[n] != 0) ++n;
  return std::string(slot, n);
}

int32_t getInt(const uint8_t* bytes, size_t offset) {
  uint32_t v = 0;
  // Widened before the shift, because a top byte of 0x80 or more would not fit a signed int when
  // moved up by 24 bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// Both processes use the marker while the block is mapped, so it is accessed atomically and in
// place. Its values 0 and -1 are four equal bytes, so they read the same in either byte order. The
// mapping must outlive the returned reference.
std::atomic_ref<int32_t> takenMarker(SharedMemory& mapping) {
  // The view is page-aligned, so the marker at 128 is aligned for an atomic access.
  return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(static_cast<uint8_t*>(mapping.View()) + kTakenOffset));
}

}  // namespace

THandOverBytes EncodeHandOverBlock(const TLogonHandOverBlock& block) {
  // Zeroed first, since the calls below do not touch the ends of short texts or the bytes from 404
  // on.
  THandOverBytes bytes{};
  putText(bytes, kUserOffset, block.UserName);
  putText(bytes, kPasswordOffset, block.Password);
  putInt(bytes, kTakenOffset, block.Taken);
  putText(bytes, kNameCheckOffset, block.NameCheck);
  putText(bytes, kServerNameOffset, block.MainServer.Name);
  putText(bytes, kServerHostOffset, block.MainServer.Host);
  putInt(bytes, kServerPortOffset, block.MainServer.Port);
  putInt(bytes, kServerValueOffset, block.MainServer.Value);
  putInt(bytes, kServerIndexOffset, block.MainServer.Index);
  putText(bytes, kTicketTextOffset, block.TicketText);
  putInt(bytes, kTicketNumberOffset, block.TicketNumber);
  return bytes;
}

TLogonHandOverBlock DecodeHandOverBlock(const uint8_t* bytes) {
  TLogonHandOverBlock block;
  block.UserName = getText(bytes, kUserOffset);
  block.Password = getText(bytes, kPasswordOffset);
  block.Taken = getInt(bytes, kTakenOffset);
  block.NameCheck = getText(bytes, kNameCheckOffset);
  block.MainServer.Name = getText(bytes, kServerNameOffset);
  block.MainServer.Host = getText(bytes, kServerHostOffset);
  block.MainServer.Port = getInt(bytes, kServerPortOffset);
  block.MainServer.Value = getInt(bytes, kServerValueOffset);
  block.MainServer.Index = getInt(bytes, kServerIndexOffset);
  block.TicketText = getText(bytes, kTicketTextOffset);
  block.TicketNumber = getInt(bytes, kTicketNumberOffset);
  return block;
}

int64_t UptimeSeconds() { return BootTickCount32() / 1000; }

std::string HandOverBlockName(std::string_view id, int64_t seconds) {
  return std::string(id) + std::to_string(seconds);
}

bool IsLauncherId(std::string_view id) {
  if (id.size() != kLauncherIdLength) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

TPasswordCom::TPasswordCom() = default;

TPasswordCom::~TPasswordCom() { WipeSecret(block_.Password); }

bool TPasswordCom::ReadBlockAt(std::string_view id, int64_t seconds) {
  if (!IsLauncherId(id)) {
    DebugOutput("Logon hand-over: the launcher id is not a plain id");
    return false;
  }
  // The block is named by the second it was published in, which lies before the second of the
  // search, so the loop goes backwards. With seconds = 2 it tries 2, 1 and 0 and stops before a
  // negative number.
  for (int k = 0; k < kHandOverSearchSeconds && seconds - k >= 0; ++k) {
    std::string name = HandOverBlockName(id, seconds - k);
    std::unique_ptr<SharedMemory> mapping = SharedMemory::MapNamed(name, kHandOverBlockSize, true);
    if (!mapping) continue;
    if (mapping->Created()) continue;  // nothing was there; the new empty block goes again at once
    // The size has to be checked before the copy below, which reads the full 788 bytes from the
    // view.
    if (mapping->Size() < kHandOverBlockSize || !mapping->OwnedByCurrentUser()) {
      DebugOutput("Logon hand-over: a block of another size or user is not taken: " + name);
      continue;
    }
    // Decoding and checking use a private copy, because the other process can still write to the
    // mapping between two reads.
    THandOverBytes local;
    std::memcpy(local.data(), mapping->View(), kHandOverBlockSize);
    TLogonHandOverBlock block = DecodeHandOverBlock(local.data());
    WipeBytes(local.data(), local.size());
    if (block.NameCheck != name) {
      WipeSecret(block.Password);
      continue;
    }
    // Set only after the bytes are copied: the sender wipes the block once it sees the marker
    // change.
    takenMarker(*mapping).store(-1);
    // The move assignment gives up the old password's text without wiping it, so that is done
    // first.
    WipeSecret(block_.Password);
    block_ = std::move(block);
    mapping_ = std::move(mapping);
    name_ = name;
    return true;
  }
  return false;
}

bool TPasswordCom::PublishAt(std::string_view id, int64_t seconds) {
  // An earlier block is dropped first, so after a failed publish WaitTaken returns false at once
  // and PublishedName is empty.
  mapping_.reset();
  name_.clear();
  if (!IsLauncherId(id) || seconds < 0) return false;
  std::string name = HandOverBlockName(id, seconds);
  std::unique_ptr<SharedMemory> mapping = SharedMemory::MapNamed(name, kHandOverBlockSize, true);
  if (!mapping || !mapping->Created() || mapping->Size() < kHandOverBlockSize) {
    DebugOutput("Logon hand-over: the block cannot be created: " + name);
    return false;
  }
  block_.Taken = 0;
  block_.NameCheck = name;
  THandOverBytes bytes = EncodeHandOverBlock(block_);
  std::memcpy(mapping->View(), bytes.data(), bytes.size());
  WipeBytes(bytes.data(), bytes.size());
  // The mapping is kept as a member because the block has to stay open until the reader has found
  // it; WaitTaken or the destructor lets it go.
  mapping_ = std::move(mapping);
  name_ = std::move(name);
  return true;
}

bool TPasswordCom::WaitTaken(uint32_t timeoutMs) {
  if (!mapping_) return false;
  uint32_t start = GetTickCount32();
  bool taken = false;
  for (;;) {
    // The marker is tested before the time, so a timeout of 0 still looks once, and a block taken
    // during the last sleep still counts.
    if (takenMarker(*mapping_).load() != 0) {
      taken = true;
      break;
    }
    if (TickElapsed(GetTickCount32(), start) >= timeoutMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  // The password is in the block; nothing of it stays once the wait is over.
  WipeBytes(mapping_->View(), kHandOverBlockSize);
  // A second call now returns false without waiting, while PublishedName keeps the name.
  mapping_.reset();
  return taken;
}

std::string NewLauncherId() {
  std::string id;
  for (size_t i = 0; i < kLauncherIdLength; ++i) id += kIdAlphabet[static_cast<size_t>(RandomInt(kIdAlphabetUsed))];
  return id;
}

// Fills the user, password, server and ticket fields; Publish then sets the marker and the name
// check. The id is handed out even when publishing fails, so only the result tells whether a block
// stands behind it.
bool HandOverLogon(TPasswordCom& communicator, bool withTicket, std::string& id) {
  const TUserLogonData& logon = GetUserLogonData();
  TLogonHandOverBlock& block = communicator.Block();
  block.UserName = logon.UserName;
  WipeSecret(block.Password);
  // The block only ever carries the stored form.
  block.Password = logon.PasswordIsPlain ? StoredPasswordForm(logon.Password) : logon.Password;
  block.MainServer = logon.MainServer;
  if (withTicket || logon.HandTicketOn) {
    block.TicketText = logon.TicketText;
    block.TicketNumber = logon.TicketNumber;
  } else {
    // The communicator's block may still hold a ticket from earlier use, which would otherwise be
    // published.
    block.TicketText.clear();
    block.TicketNumber = 0;
  }
  id = NewLauncherId();
  bool published = communicator.Publish(id);
  // Publish has copied the password into the mapping, so the local one is no longer needed,
  // whether it succeeded or not.
  WipeSecret(block.Password);
  return published;
}

uint32_t GetMachineSerial() { return MachineSerial(); }

std::string MachineKey() {
  uint32_t serial = GetMachineSerial();
  // The highest byte goes first, so the text reads like the number in hex: 123456789 is 0x075BCD15
  // and gives "075BCD15".
  uint8_t bytes[4] = {static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                      static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial)};
  return BytesToHex(bytes, 4);
}

// DecipherStoredPassword derives its key the same way, which ties a stored text to the machine
// serial it was made under.
std::string StoredPasswordForm(std::string_view plain) {
  std::string scrambled = ScrambleString(plain, MachineKey());
  std::string stored = StrToHex(scrambled);
  WipeSecret(scrambled);
  return stored;
}

// Expects the bytes after hex decoding, not the hex text itself. An exception from the
// unscrambling becomes false, and the input is wiped on both paths.
bool TPasswordServer::DecipherStoredPassword(std::string& storedBytes, std::string& plain) {
  try {
    plain = UnscrambleString(storedBytes, MachineKey());
    WipeSecret(storedBytes);
    return true;
  } catch (const std::exception&) {
    WipeSecret(storedBytes);
    return false;
  }
}

// Both forms end in the same digest: a plain text is lower-cased and hashed, a stored one goes
// from hex to bytes to plain text first. "Abc" and "abc" therefore give equal digests.
bool PasswordDigest(bool passwordIsPlain, std::string_view text, std::string& digest) {
  digest.clear();
  if (passwordIsPlain) {
    std::string lower = GbkLowerAscii(text);
    TMd5Digest d = Md5Digest(lower);
    WipeSecret(lower);
    digest = BytesToHex(d.data(), d.size());
    return true;
  }
  std::string bytes;
  bool isHex = HexToStr(text, bytes);
  std::string plain;
  if (!isHex || !TPasswordServer::DecipherStoredPassword(bytes, plain)) {
    // When the hex decoding fails, DecipherStoredPassword is not called and cannot wipe the bytes,
    // so it is done here.
    WipeSecret(bytes);
    DebugOutput("Password digest: the stored password is not hex text");
    return false;
  }
  std::string lower = GbkLowerAscii(plain);
  WipeSecret(plain);
  TMd5Digest d = Md5Digest(lower);
  WipeSecret(lower);
  digest = BytesToHex(d.data(), d.size());
  return true;
}
