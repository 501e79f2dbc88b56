#include "foundation/Base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

// RFC 4648, section 10.
TEST(Base64, StandardVectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(Base64Encode(plain, false), coded);
    EXPECT_EQ(Base64Encode(plain, true), coded);
    std::string back;
    EXPECT_TRUE(Base64Decode(coded, back)) << coded;
    EXPECT_EQ(back, plain);
  }
  EXPECT_EQ(Base64Encode("\xFB\xFF\xBF"s, false), "+/+/");
}

TEST(Base64, LineBreaksAfterEveryFullLineButTheLast) {
  const std::string text57 = Base64Encode(std::string(57, 'a'), true);
  EXPECT_EQ(text57.size(), 76u);
  EXPECT_EQ(text57.find('\r'), std::string::npos);

  const std::string text58 = Base64Encode(std::string(58, 'a'), true);
  ASSERT_EQ(text58.size(), 76u + 2 + 4);
  EXPECT_EQ(text58.substr(76, 2), "\r\n");

  const std::string text114 = Base64Encode(std::string(114, 'a'), true);
  EXPECT_EQ(text114.size(), 76u + 2 + 76);  // two full lines, no break after the last
  EXPECT_EQ(Base64Encode(std::string(58, 'a'), false).size(), 80u);
}

TEST(Base64, RoundTripsRandomBytesWithAndWithoutBreaks) {
  std::mt19937 rng(4648);
  for (int round = 0; round < 200; ++round) {
    std::string data(rng() % 400, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    for (bool breaks : {false, true}) {
      std::string back;
      ASSERT_TRUE(Base64Decode(Base64Encode(data, breaks), back));
      ASSERT_EQ(back, data);
    }
  }
}

TEST(Base64, DecodeAcceptsAndRefuses) {
  struct Case {
    std::string text;
    bool ok;
    std::string bytes;
  };
  const Case cases[] = {
      {"Zm9v\r\nYmFy", true, "foobar"},   // a break between two groups
      {" Zm9v \r\n", true, "foo"},        // blanks where a group would start
      {"\r\n", true, ""},
      {"Zm\r\n9v", false, ""},            // a break inside a group
      {"Zg==Zg==", false, ""},            // two padded groups
      {"Zm9", false, ""},                 // unpadded three characters at the end
      {"Zm", false, ""},
      {"Z", false, ""},
      {"Zm9v Y", false, ""},
      {"Zm9*", false, ""},                // a character outside the alphabet
      {"Zm9v\tYmFy", false, ""},
      {"Z=9v", false, ""},                // padding in second place
      {"=Zm9", false, ""},
      {"Zm=v", false, ""},                // a third "=" needs a fourth
      {"Zg==Zm9v", true, "ffoo"},         // a full group after padding is still read
      {"Zm9v\x80\x80\x80\x80"s, false, ""},
      {"Zm9v\0YmFy"s, false, ""},
  };
  for (const Case& c : cases) {
    std::string data = "stale";
    EXPECT_EQ(Base64Decode(c.text, data), c.ok) << c.text;
    EXPECT_EQ(data, c.bytes) << c.text;
  }
}

TEST(Base64, BufferFormsMatchStringForms) {
  const char raw[] = "Zm9vYmE=";
  std::string data;
  EXPECT_TRUE(Base64DecodeBuffer(raw, 8, data));
  EXPECT_EQ(data, "fooba");
  EXPECT_EQ(Base64EncodeBuffer("fooba", 5, false), "Zm9vYmE=");
}

}  // namespace
