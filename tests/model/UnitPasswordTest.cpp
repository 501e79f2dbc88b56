/*
 * Checks the hand-over of a logon through a named shared memory block, and the password forms that
 * go with it. A writer publishes an encoded block under a name made from an id and a second; a
 * reader that knows only the id tries the names of recent seconds, compares the name stored inside
 * the block and marks it taken, which ends the writer's wait. Calls ending in "At" take the second
 * as an argument, so the age of a block does not depend on the clock.
 */
#include "model/UnitPassword.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "foundation/MyCrypt.h"
#include "model/UserLogonData.h"
#include "platform/SharedMemory.h"
#include "platform/TextCodec.h"

namespace {

// Reads four bytes as a little-endian signed integer on a machine of either byte order. The top
// byte is widened to unsigned first, because shifting 0x80 or more into the sign bit of an int
// would overflow. The bytes FD FF FF FF give -3.
int32_t intAt(const uint8_t* b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
// Returns all 64 bytes of a slot, zeros included, so a comparison also covers the filling behind
// the text.
std::string slotAt(const uint8_t* b, size_t at) {
  return std::string(reinterpret_cast<const char*>(b + at), 64);
}
std::string padded(std::string_view text) {
  std::string s(text);
  s.resize(64, '\0');
  return s;
}

// Each field holds a different value, so two fields swapped in the layout cannot pass unnoticed.
TLogonHandOverBlock sampleBlock() {
  TLogonHandOverBlock b;
  b.UserName = "alice";
  b.Password = "0A1B2C";
  b.Taken = 0;
  b.NameCheck = "ABCDEFGHIJ12345";
  b.MainServer = {"main", "10.0.0.7", 6000, -3, 2};
  b.TicketText = "ticket";
  b.TicketNumber = 0x01020304;
  return b;
}

TEST(HandOverBlock, LayoutByOffset) {
  THandOverBytes bytes = EncodeHandOverBlock(sampleBlock());
  const uint8_t* b = bytes.data();
  EXPECT_EQ(slotAt(b, 0), padded("alice"));
  EXPECT_EQ(slotAt(b, 64), padded("0A1B2C"));
  // Two slots of 64 bytes put the taken mark at 128. It takes four bytes, so the next slot starts
  // at 132 and not at a multiple of 64.
  EXPECT_EQ(intAt(b, 128), 0);
  EXPECT_EQ(slotAt(b, 132), padded("ABCDEFGHIJ12345"));
  EXPECT_EQ(slotAt(b, 196), padded("main"));
  EXPECT_EQ(slotAt(b, 260), padded("10.0.0.7"));
  EXPECT_EQ(intAt(b, 324), 6000);
  EXPECT_EQ(intAt(b, 328), -3);
  EXPECT_EQ(intAt(b, 332), 2);
  EXPECT_EQ(slotAt(b, 336), padded("ticket"));
  EXPECT_EQ(b[400], 0x04);  // little-endian
  EXPECT_EQ(intAt(b, 400), 0x01020304);
  // The last field ends at 400 + 4 = 404; the rest of the block has to be zero and not leftover
  // memory.
  for (size_t i = 404; i < kHandOverBlockSize; ++i) ASSERT_EQ(b[i], 0) << i;

  TLogonHandOverBlock back = DecodeHandOverBlock(b);
  EXPECT_EQ(back.UserName, "alice");
  EXPECT_EQ(back.MainServer, sampleBlock().MainServer);
  EXPECT_EQ(back.TicketNumber, 0x01020304);
  EXPECT_EQ(back.NameCheck, "ABCDEFGHIJ12345");
}

TEST(HandOverBlock, TextsAreCutToTheirSlots) {
  TLogonHandOverBlock block;
  block.UserName = std::string(70, 'u');
  block.TicketText = std::string(63, 'a') + Gbk("张");  // the character would end past the slot
  THandOverBytes bytes = EncodeHandOverBlock(block);
  TLogonHandOverBlock back = DecodeHandOverBlock(bytes.data());
  EXPECT_EQ(back.UserName, std::string(64, 'u'));
  EXPECT_EQ(back.TicketText, std::string(63, 'a'));  // no lead byte without its second byte

  // A foreign block whose slots have no zero byte reads each slot's 64 bytes, no more.
  THandOverBytes full;
  full.fill('x');
  back = DecodeHandOverBlock(full.data());
  EXPECT_EQ(back.UserName, std::string(64, 'x'));
  EXPECT_EQ(back.Password, std::string(64, 'x'));
  EXPECT_EQ(back.NameCheck, std::string(64, 'x'));
  EXPECT_EQ(back.TicketText, std::string(64, 'x'));
}

TEST(HandOverBlock, LauncherIds) {
  // An id is exactly ten ASCII letters or digits. The bad ones are too short, too long, or hold a
  // separator, dot, space or high byte.
  for (std::string_view good : {"ABCDEFGHIJ", "abc0123456", "Zz9Zz9Zz9Z"}) EXPECT_TRUE(IsLauncherId(good)) << good;
  for (std::string_view bad : {"", "ABCDEFGHI", "ABCDEFGHIJK", "ABCD/FGHIJ", "ABCD.FGHIJ", "..........", "ABCDE FGHI",
                               "ABCDEFGHI\xD5"})
    EXPECT_FALSE(IsLauncherId(bad)) << bad;
  // Ids are random, so a single draw could miss a forbidden character by luck.
  for (int i = 0; i < 200; ++i) {
    std::string id = NewLauncherId();
    ASSERT_TRUE(IsLauncherId(id));
    // The alphabet lacks "X" and "8", and its 61st character "z" is never drawn.
    ASSERT_EQ(id.find_first_of("zX8"), std::string::npos) << id;
  }
  EXPECT_NE(NewLauncherId(), NewLauncherId());
}

// A block written by "the launcher" under id + seconds, as raw bytes.
std::unique_ptr<SharedMemory> writeForeignBlock(const std::string& name, TLogonHandOverBlock block) {
  auto mapping = SharedMemory::MapNamed(name, kHandOverBlockSize, true);
  // A reader accepts a block only if this field equals the block's own name, so the sample value
  // has to be replaced.
  block.NameCheck = name;
  THandOverBytes bytes = EncodeHandOverBlock(block);
  std::memcpy(mapping->View(), bytes.data(), bytes.size());
  // The caller holds on to the mapping so that the block exists while a reader looks for it, and
  // so that the taken mark can be inspected afterwards.
  return mapping;
}

constexpr int64_t kNow = 1000000;

TEST(HandOverRead, FindsABlockWrittenUpTo499SecondsBefore) {
  // Both ends of the range are covered: with kNow at 1000000, the oldest second still found is
  // 999501.
  for (int age : {0, 30, 499}) {
    std::string id = NewLauncherId();
    auto launcher = writeForeignBlock(HandOverBlockName(id, kNow - age), sampleBlock());
    TPasswordCom reader;
    ASSERT_TRUE(reader.ReadBlockAt(id, kNow)) << age;
    EXPECT_EQ(reader.Block().UserName, "alice");
    EXPECT_EQ(reader.Block().MainServer.Host, "10.0.0.7");
    EXPECT_EQ(intAt(static_cast<const uint8_t*>(launcher->View()), 128), -1);  // taken
  }
  for (int age : {500, 600}) {
    std::string id = NewLauncherId();
    auto launcher = writeForeignBlock(HandOverBlockName(id, kNow - age), sampleBlock());
    TPasswordCom reader;
    EXPECT_FALSE(reader.ReadBlockAt(id, kNow)) << age;
    // A mark still at 0 shows that the failed read left the block for somebody else.
    EXPECT_EQ(intAt(static_cast<const uint8_t*>(launcher->View()), 128), 0);
  }
}

TEST(HandOverRead, BlocksThatAreNotTaken) {
  std::string id = NewLauncherId();
  // The blocks below share this name. Each mapping ends with its scope, before the next case uses
  // the name again.
  std::string name = HandOverBlockName(id, kNow);
  {
    // An empty block under the tried name: its name check is empty.
    auto empty = SharedMemory::MapNamed(name, kHandOverBlockSize, true);
    TPasswordCom reader;
    EXPECT_FALSE(reader.ReadBlockAt(id, kNow));
    EXPECT_EQ(intAt(static_cast<const uint8_t*>(empty->View()), 128), 0);
  }
  {
    // A name check naming another block.
    TLogonHandOverBlock block = sampleBlock();
    auto mapping = SharedMemory::MapNamed(name, kHandOverBlockSize, true);
    // The stored name is well formed but one second off, so a check of its form alone would
    // wrongly accept it.
    block.NameCheck = HandOverBlockName(id, kNow - 1);
    THandOverBytes bytes = EncodeHandOverBlock(block);
    std::memcpy(mapping->View(), bytes.data(), bytes.size());
    TPasswordCom reader;
    EXPECT_FALSE(reader.ReadBlockAt(id, kNow));
  }
  {
    // A block too short to hold the layout.
    auto small = SharedMemory::MapNamed(name, 100, true);
    // The name check belongs at offset 132, beyond these 100 bytes, so reading it without looking
    // at the size would run past the block.
    std::memcpy(small->View(), name.data(), name.size());
    TPasswordCom reader;
    EXPECT_FALSE(reader.ReadBlockAt(id, kNow));
  }
  // No id, or one that is not plain, never names a block.
  TPasswordCom reader;
  // This text has ten characters as well, so its length alone does not rule it out.
  EXPECT_FALSE(reader.ReadBlockAt("../../etc/", kNow));
  EXPECT_FALSE(reader.ReadBlockAt("", kNow));
  // Near the computer's start no negative second is tried.
  EXPECT_FALSE(reader.ReadBlockAt(id, 3));
}

TEST(HandOverPublish, PublishWaitAndTake) {
  std::string id = NewLauncherId();
  TPasswordCom writer;
  writer.Block() = sampleBlock();
  ASSERT_TRUE(writer.PublishAt(id, kNow - 30));
  EXPECT_EQ(writer.PublishedName(), HandOverBlockName(id, kNow - 30));

  // A second writer cannot take over the name.
  TPasswordCom intruder;
  EXPECT_FALSE(intruder.PublishAt(id, kNow - 30));

  // WaitTaken blocks the calling thread until the block is taken, so the reader needs a thread of
  // its own.
  std::thread launcher([&] {
    TPasswordCom reader;
    EXPECT_TRUE(reader.ReadBlockAt(id, kNow));
    EXPECT_EQ(reader.Block().TicketText, "ticket");
    EXPECT_EQ(reader.Block().Password, "0A1B2C");
  });
  EXPECT_TRUE(writer.WaitTaken(5000));
  launcher.join();
  // The block is gone once the wait ends.
  auto again = SharedMemory::MapNamed(writer.PublishedName(), kHandOverBlockSize, false);
  ASSERT_TRUE(again);
  // Created tells that mapping the name made a new block instead of opening the old one.
  EXPECT_TRUE(again->Created());
}

TEST(HandOverPublish, NobodyTakesIt) {
  TPasswordCom writer;
  ASSERT_TRUE(writer.PublishAt(NewLauncherId(), kNow));
  EXPECT_FALSE(writer.WaitTaken(50));
  EXPECT_FALSE(writer.WaitTaken(50));  // already closed
  TPasswordCom idle;
  EXPECT_FALSE(idle.WaitTaken(10));
}

TEST(HandOverPublish, HandOverLogonFillsTheBlockFromTheLogon) {
  TUserLogonData& logon = GetUserLogonData();
  // The logon data is shared by the whole process, so it is copied here and put back at the end.
  TUserLogonData saved = logon;
  logon = {};
  logon.UserName = "bob";
  logon.Password = "Secret1";
  logon.PasswordIsPlain = true;
  logon.MainServer = {"m", "192.0.2.1", 7000, 1, 0};
  logon.TicketText = "tk";
  logon.TicketNumber = 9;

  // Either the caller's wish or the logon's own setting is enough to send the ticket. With
  // neither, the text arrives empty and the number as 0.
  struct Case { bool withTicket, handOn; bool carries; };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    logon.HandTicketOn = c.handOn;
    TPasswordCom writer;
    std::string id;
    ASSERT_TRUE(HandOverLogon(writer, c.withTicket, id));
    EXPECT_TRUE(IsLauncherId(id));
    TPasswordCom reader;
    ASSERT_TRUE(reader.ReadBlock(id));
    const TLogonHandOverBlock& b = reader.Block();
    EXPECT_EQ(b.UserName, "bob");
    // Only the stored form travels.
    EXPECT_EQ(b.Password, StoredPasswordForm("Secret1"));
    EXPECT_EQ(b.Password.find("Secret1"), std::string::npos);
    EXPECT_EQ(b.MainServer, logon.MainServer);
    EXPECT_EQ(b.TicketText, c.carries ? "tk" : "");
    EXPECT_EQ(b.TicketNumber, c.carries ? 9 : 0);
  }
  logon = saved;
}

TEST(Passwords, Digests) {
  std::string digest;
  ASSERT_TRUE(PasswordDigest(true, "password", digest));
  EXPECT_EQ(digest, "5F9706BFAF87B74CDA08AE7B830DC6D0");  // MD5("password")
  std::string mixed;
  ASSERT_TRUE(PasswordDigest(true, "PassWORD", mixed));
  EXPECT_EQ(mixed, digest);
  // Only single-byte letters fold: a second byte 0x41-0x5A stays.
  std::string gbk, gbkLower;
  // The literal is split because a hexadecimal escape swallows every hex digit after it: "\x41A"
  // would be one escape, not two characters.
  ASSERT_TRUE(PasswordDigest(true, "\x81\x41" "A", gbk));
  ASSERT_TRUE(PasswordDigest(true, "\x81\x41" "a", gbkLower));
  EXPECT_EQ(gbk, gbkLower);
  std::string other;
  ASSERT_TRUE(PasswordDigest(true, "\x81\x61" "a", other));
  // Here only the second byte of the double-byte character differs, 0x61 against 0x41. Folding it
  // like a letter would make the digests equal.
  EXPECT_NE(other, gbk);

  // The stored form gives the digest of the password it holds.
  std::string stored = StoredPasswordForm("PassWord");
  // Sixteen hexadecimal digits hold eight bytes, as many as "PassWord" has characters.
  EXPECT_EQ(stored.size(), 16u);
  EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  std::string fromStored;
  ASSERT_TRUE(PasswordDigest(false, stored, fromStored));
  EXPECT_EQ(fromStored, digest);

  // An odd number of digits, letters beyond F and a space are each refused. The output starts as
  // "x" to show that a failure clears it.
  for (std::string_view bad : {"0A1", "ZZ", "0A 1"}) {
    std::string d = "x";
    EXPECT_FALSE(PasswordDigest(false, bad, d)) << bad;
    EXPECT_TRUE(d.empty());
  }
}

TEST(Passwords, DecipherClearsTheStoredBytes) {
  std::string bytes;
  // DecipherStoredPassword takes raw bytes, so the hexadecimal digits are turned back first. It
  // empties its input, and a caller who needs the bytes again has to copy them before.
  HexToStr(StoredPasswordForm("abc"), bytes);
  std::string plain;
  ASSERT_TRUE(TPasswordServer::DecipherStoredPassword(bytes, plain));
  EXPECT_EQ(plain, "abc");
  EXPECT_TRUE(bytes.empty());
}

TEST(Passwords, MachineKey) {
  std::string key = MachineKey();
  ASSERT_EQ(key.size(), 8u);
  EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  char expected[9];
  // Padding to eight digits keeps the key length fixed for a small serial; the ninth char is for
  // the closing zero.
  std::snprintf(expected, sizeof expected, "%08X", GetMachineSerial());
  EXPECT_EQ(key, expected);
}

}  // namespace
