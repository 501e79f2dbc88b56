/*
 * Checks both directions of a length-prefixed packet stream. Outgoing text goes through a packer
 * that writes four hexadecimal digits, an id byte, the text and eight check bytes; the packer
 * carries the id from one call to the next, so every test that packs starts with a new packer.
 * Incoming bytes go through a reader that keeps an unfinished frame between calls and delivers the
 * digits with the body, splitting off no id or check bytes.
 */
#include "net/DataPackage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DataPackage, FrameLayout) {
  TDataPackCheck packer;
  const std::string text = "0000[c_Delay]12345678";  // 21 bytes
  ASSERT_EQ(text.size(), 21u);
  std::string frame;
  ASSERT_TRUE(packer.Pack(text.substr(0, 20), frame));
  // 1 + 20 + 8 = 29 = 0x1D.
  EXPECT_EQ(frame.substr(0, 4), "001D");
  EXPECT_EQ(frame.size(), 33u);
  EXPECT_EQ(uint8_t(frame[4]), 1);
  EXPECT_EQ(frame.substr(5, 20), text.substr(0, 20));
  // The check covers the id byte and the 20 text bytes, so it starts at offset 4 and leaves out
  // the length digits.
  const TPacketCheckValue check = PacketCheckValue(frame.substr(4, 21));
  EXPECT_EQ(frame.substr(25), std::string(reinterpret_cast<const char*>(check.data()), 8));
  // Upper-case digits.
  ASSERT_TRUE(packer.Pack(std::string(0xAB - 9, 'x'), frame));
  // 0xAB - 9 is 162 characters; with the id byte and the eight check bytes that makes 171, a
  // length whose digits contain letters.
  EXPECT_EQ(frame.substr(0, 4), "00AB");
}

TEST(DataPackage, PacketIdsRunOneTo255AndReset) {
  TDataPackCheck packer;
  std::string frame;
  std::vector<int> ids;
  for (int i = 0; i < 257; ++i) {
    ASSERT_TRUE(packer.Pack("0000[c_Delay]", frame));
    ids.push_back(uint8_t(frame[4]));
  }
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[254], 255);
  EXPECT_EQ(ids[255], 1);  // the 256th frame
  EXPECT_EQ(ids[256], 2);
  // The next id would be 3 here, so getting 1 shows that the reset took effect.
  packer.ResetPackID();
  ASSERT_TRUE(packer.Pack("0000[c_Delay]", frame));
  EXPECT_EQ(uint8_t(frame[4]), 1);
}

TEST(DataPackage, CheckValueDependsOnTheIdAndTheWords) {
  TDataPackCheck packer;
  std::string first, second;
  packer.Pack("0000[c_Delay]", first);
  packer.Pack("0000[c_Delay]", second);
  // Both texts are the same and only the ids, 1 and 2, differ.
  EXPECT_NE(first.substr(first.size() - 8), second.substr(second.size() - 8));

  // Bytes 0, 3, 4, 7, 9, 12, 13, 14 of the digest from the configured words.
  TPacketCheckSettings words;
  words.Words = {1, 2, 3, 4};
  // The literal is split because a hexadecimal escape would otherwise take a, b and c as further
  // digits.
  const TMd5Digest d = Md5Digest("\x01" "abc", words.Words);
  const TPacketCheckValue expected = {d[0], d[3], d[4], d[7], d[9], d[12], d[13], d[14]};
  EXPECT_EQ(PacketCheckValue("\x01" "abc", words), expected);
  EXPECT_NE(PacketCheckValue("\x01" "abc"), expected);

  std::string error;
  TPacketCheckSettings loaded;
  ASSERT_TRUE(LoadPacketCheckSettings("Word0=1\nWord1=2\nWord2=3\nWord3=4\n", loaded, error)) << error;
  EXPECT_EQ(loaded.Words, words.Words);
  // The four words are numbered from 0, so Word4 is one past the last.
  EXPECT_FALSE(LoadPacketCheckSettings("Word4=1", loaded, error));
}

TEST(DataPackage, LengthFieldLimit) {
  TDataPackCheck packer;
  std::string frame;
  // The length counts the id and check bytes too, so the longest text is 65535 - 9 = 65526 bytes.
  ASSERT_TRUE(packer.Pack(std::string(kMaxFrameLength - kPacketOverhead, 'a'), frame));
  EXPECT_EQ(frame.substr(0, 4), "FFFF");
  EXPECT_EQ(frame.size(), 4 + kMaxFrameLength);
  const uint8_t nextId = packer.NextPackID();
  EXPECT_FALSE(packer.Pack(std::string(kMaxFrameLength - kPacketOverhead + 1, 'a'), frame));
  EXPECT_EQ(packer.NextPackID(), nextId);  // a refused text uses no id
}

// The frames are those expected by the end of the stream, including any completed before an error.
struct ReaderCase {
  const char* what;
  std::string stream;
  std::vector<std::string> frames;
  bool ok;
};

TEST(DataPackage, IncomingFrameReader) {
  const std::string big(0xFFFF, 'z');
  const ReaderCase cases[] = {
      {"one frame", "00090000[s_X]", {"00090000[s_X]"}, true},
      {"length 0 gives the digits alone", "0000", {"0000"}, true},
      {"frames back to back", "0001a0002bc0000", {"0001a", "0002bc", "0000"}, true},
      {"lower-case digits", "000a0123456789", {"000a0123456789"}, true},
      {"largest frame", "FFFF" + big, {"FFFF" + big}, true},
      {"part of a frame stays pending", "00050000", {}, true},
      {"not hexadecimal", "00G1x", {}, false},
      {"bad length after a good frame", "0001a-001", {"0001a"}, false},
      {"blanks are not digits", " 001a", {}, false},
  };
  for (const ReaderCase& c : cases) {
    // Whole, bytewise and three-byte feeding must give the same result; pieces of three also cut
    // through the four digits.
    for (size_t piece : {c.stream.size(), size_t(1), size_t(3)}) {
      TIncomingFrameReader reader;
      std::vector<std::string> frames;
      std::string error;
      bool ok = true;
      for (size_t at = 0; at < c.stream.size() && ok; at += piece)
        ok = reader.Feed(c.stream.data() + at, std::min(piece, c.stream.size() - at), frames, error);
      EXPECT_EQ(ok, c.ok) << c.what << " / " << piece;
      EXPECT_EQ(frames, c.frames) << c.what << " / " << piece;
      if (!ok) {
        EXPECT_FALSE(error.empty());
        // Even a well-formed empty frame is refused now, since the reader has lost the place where
        // frames begin.
        EXPECT_FALSE(reader.Feed("0000", 4, frames, error)) << "a broken stream stays broken";
      }
    }
  }
  TIncomingFrameReader reader;
  std::vector<std::string> frames;
  std::string error;
  // Three body bytes are announced and one has come, so the frame stays open until the next call.
  reader.Feed("0003a", 5, frames, error);
  EXPECT_TRUE(reader.InFrame());
  reader.Feed("bc", 2, frames, error);
  EXPECT_FALSE(reader.InFrame());
}

}  // namespace
