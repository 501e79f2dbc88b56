#include <gtest/gtest.h>

#include <fstream>

#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/Tick.h"

namespace {

TEST(TextCodec, GbkRoundTripsThroughUtf8AndUtf16) {
  const std::string gbk = "\xD7\xA2\xD2\xE2 ok";  // "注意 ok"
  EXPECT_EQ(GbkToUtf8(gbk), "注意 ok");
  EXPECT_EQ(Utf8ToGbk("注意 ok"), gbk);
  EXPECT_EQ(GbkToUtf16(gbk), u"注意 ok");
  EXPECT_EQ(Utf16ToGbk(u"注意 ok"), gbk);
  EXPECT_EQ(Gbk("宋体"), "\xCB\xCE\xCC\xE5");
}

TEST(TextCodec, UnrepresentableAndBrokenBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");        // no four-byte GB18030 forms
  EXPECT_EQ(Utf16ToGbk(u"x\U0001F600y"), "x?y");
  EXPECT_EQ(GbkToUtf8("a\xD7"), "a?");         // cut in the middle of a character
  EXPECT_EQ(Utf8ToGbk("a\xFF" "b"), "a?b");
}

TEST(TextCodec, CaseFoldingLeavesSecondBytesAlone) {
  // 0xD5 0x5C and 0x81 0x41 are double-byte characters whose second bytes look like "\" and "A".
  const std::string s = "AB\x81\x41z\xD5\x5C";
  EXPECT_EQ(GbkLowerAscii(s), "ab\x81\x41z\xD5\x5C");
  EXPECT_EQ(GbkUpperAscii(s), "AB\x81\x41Z\xD5\x5C");
  EXPECT_TRUE(GbkEqualsNoCase("Hand.CUR", "hand.cur"));
  EXPECT_FALSE(GbkEqualsNoCase("\x81\x41", "\x81\x61"));
  // In UTF-8 an ASCII letter after a three-byte character is a character of its own.
  EXPECT_EQ(Utf8LowerAscii("\xE4\xB8\xAD" "AB\xC3\x89"), "\xE4\xB8\xAD" "ab\xC3\x89");
  EXPECT_EQ(GbkLowerAscii("\xE4\xB8\xAD" "AB"), "\xE4\xB8\xAD" "Ab");  // why UTF-8 needs its own
}

TEST(TextCodec, EqualsNoCaseAgreesWithComparingTheFoldedForms) {
  // Lead bytes, second bytes that look like letters, a lone lead byte at the end.
  const std::vector<std::string> texts = {"",        "a",          "A",          "ab",        "aB",
                                          "\x81\x41", "\x81\x61",   "\x81\x41z", "\x81\x41Z", "\xD5\x5C",
                                          "Z\x81",    "z\x81",      "\x81",       "\xD5\x5C" "a", "\xD5\x5C" "A",
                                          "a\x81\x41", "A\x81\x41", "A\x81\x61", "[]", "{}"};
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      EXPECT_EQ(GbkEqualsNoCase(a, b), GbkLowerAscii(a) == GbkLowerAscii(b)) << a << " ~ " << b;
}

TEST(TextCodec, TruncateNeverKeepsALoneLeadByte) {
  struct Case { std::string in; size_t max; std::string out; };
  for (const Case& c : {Case{"ab", 5, "ab"}, Case{"a\xD7\xA2", 2, "a"}, Case{"a\xD7\xA2", 3, "a\xD7\xA2"},
                        Case{"\xD7\xA2\xD2\xE2", 3, "\xD7\xA2"}, Case{"abc", 0, ""}})
    EXPECT_EQ(GbkTruncate(c.in, c.max), c.out) << c.in << " " << c.max;
}

TEST(TextCodec, PerCharacterMirrorHasOneUnitPerCharacter) {
  struct Case { std::string in; std::u16string out; };
  for (const Case& c : {Case{"", u""}, Case{"a\xD6\xD0z", u"a\u4E2Dz"},
                        Case{"a\xD6", u"a\uFFFD"},               // a lone lead byte at the end
                        Case{"\x81\x30x", u"\uFFFDx"},            // a pair that is no character
                        Case{"\xFF\xD6\xD0", u"\uFFFD\u4E2D"},      // and the conversion goes on
                        Case{"?\xD6\xD0?", u"?\u4E2D?"}})
    EXPECT_EQ(GbkToUtf16PerChar(c.in), c.out) << c.in;
}

TEST(Tick, ElapsedSurvivesTheWrap) {
  EXPECT_EQ(TickElapsed(5u, 0xFFFFFFFBu), 10u);
  uint32_t a = GetTickCount32(), b = GetTickCount32();
  EXPECT_LT(TickElapsed(b, a), 1000u);
}

TEST(DebugOutput, HookCapturesOneLinePerCall) {
  std::vector<std::string> lines;
  SetDebugOutputHook([&](std::string_view l) { lines.emplace_back(l); });
  DebugOutput("one");
  DebugOutput("two");
  SetDebugOutputHook(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    root_ = std::filesystem::temp_directory_path() / ("paths-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "prog" / "Pic");
    std::ofstream(root_ / "prog" / "Pic" / "Hand.Cur") << "x";
    SetProgramFolder(root_ / "prog");
  }
  void TearDown() override {
    SetProgramFolder(saved_);
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path saved_, root_;
};

TEST_F(PathsTest, BackslashNamesResolveWithCaseInsensitiveFallback) {
  EXPECT_EQ(ClientPath("pic\\hand.cur"), root_ / "prog" / "Pic" / "Hand.Cur");
  EXPECT_EQ(ClientPath("pic\\new.png"), root_ / "prog" / "Pic" / "new.png");
  EXPECT_EQ(ClientPath("..\\Y_Proxy.vol"), root_ / "prog" / ".." / "Y_Proxy.vol");
  // A GBK second byte 0x5C is not a separator; the name reaches the file system as UTF-8.
  EXPECT_EQ(ClientPath("\xD5\x5C.txt"), root_ / "prog" / GbkToUtf8("\xD5\x5C.txt"));
}

TEST_F(PathsTest, OutsideNamesStayInsideTheProgramFolder) {
  for (std::string bad : {"", "..\\x", "pic\\..\\..\\x", "/etc/passwd", "\\x", "C:\\x", "a/../../b"})
    EXPECT_FALSE(OutsideClientPath(bad)) << bad;
  EXPECT_EQ(OutsideClientPath("pic/HAND.cur"), root_ / "prog" / "Pic" / "Hand.Cur");
}

TEST_F(PathsTest, DiskPathTakesAbsoluteNamesAsTheyStandAndClientNamesUnderTheProgram) {
  // Every loader (pictures, resource lists, sounds) resolves through this one rule.
  EXPECT_EQ(DiskPath("pic\\hand.cur"), root_ / "prog" / "Pic" / "Hand.Cur");
  EXPECT_EQ(DiskPath("/tmp/x/./y\\..\\z.png"), std::filesystem::path("/tmp/x/z.png"));
  EXPECT_EQ(DiskPath("/"), std::filesystem::path("/"));
  EXPECT_EQ(DiskPath(""), ClientPath(""));
  struct Case {
    std::string name, normal;
  } cases[] = {
      {"pic\\a.png", "pic\\a.png"},       {"pic/./a.png", "pic\\a.png"},
      {"pic\\x\\..\\a.png", "pic\\a.png"}, {"..\\Y_Proxy.vol", "..\\Y_Proxy.vol"},
      {"/a//b/../c", "/a/c"},             {"\xD5\x5C\\b", "\xD5\x5C\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalClientName(c.name), c.normal) << c.name;
}

TEST(Paths, PlainNames) {
  for (std::string good : {"Guangdong", "a.b", "\xD5\x5C"}) EXPECT_TRUE(IsPlainName(good)) << good;
  for (std::string bad : std::initializer_list<std::string>{"", ".", "..", "a\\b", "a/b", "c:x", std::string("a\0b", 3)}) EXPECT_FALSE(IsPlainName(bad)) << bad;
}

}  // namespace
