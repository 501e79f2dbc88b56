/*
 * Checks how a message text is split into name and fields and built again. Parsing skips
 * everything before the first bracket, takes the bracketed name and splits the rest at CR; a field
 * may itself be a list separated by semicolons.
 */
#include "net/GameMessageFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextCodec.h"

namespace {

using Fields = std::vector<std::string>;

struct ParseCase {
  const char* what;
  std::string text;
  std::string name;
  Fields fields;
};

// Nothing after the name means no fields; otherwise there is one field more than separators, so a
// lone CR gives two empty ones. Without a "[" followed by a "]" both name and fields stay empty,
// even if the text has separators.
TEST(GameMessageFormat, ParseTable) {
  const std::string chinese = Gbk("牌局");  // two double-byte characters: 4 bytes
  std::string high;  // every byte from 0x80 up, with brackets and separators among them
  // The counter is an int, since one byte could not reach the end value 0x100.
  for (int b = 0x80; b < 0x100; ++b) high += char(b);
  // Longer than 65535, so a 16-bit length would cut it.
  const std::string longField(70000, 'x');
  const ParseCase cases[] = {
      {"three fields", "0000[sh_UI]a\rbb\rccc", "[sh_UI]", {"a", "bb", "ccc"}},
      {"no fields", "0000[s_Delay]", "[s_Delay]", {}},
      {"two separators in a row", "0000[sh_UI]a\r\rc", "[sh_UI]", {"a", "", "c"}},
      {"trailing separator", "0000[sh_UI]a\rb\r", "[sh_UI]", {"a", "b", ""}},
      {"only a separator", "0000[sh_UI]\r", "[sh_UI]", {"", ""}},
      {"length digits and flag skipped", "001A0000[sg_Fa_Pai]1;2;3", "[sg_Fa_Pai]", {"1;2;3"}},
      {"brackets in a field stay there", "0000[s_Error][x]\r]", "[s_Error]", {"[x]", "]"}},
      {"GBK field", "0000[sh_Chat]" + chinese + "\r" + high, "[sh_Chat]", {chinese, high}},
      {"very long field", "0000[sh_Chat]" + longField, "[sh_Chat]", {longField}},
      {"empty text", "", "", {}},
      {"only a flag", "0000", "", {}},
      {"no [", "0000sh_UI]a\rb", "", {}},
      {"no ]", "0000[sh_UI a\rb", "", {}},
      {"] before [ only", "0000]sh_UI[a\rb", "", {}},
      {"only [", "[", "", {}},
      {"empty brackets", "[]", "[]", {}},
      {"bytes >= 0x80 only", high, "", {}},
  };
  for (const ParseCase& c : cases) {
    TParsedGameMessage m = ParseGameMessage(c.text);
    EXPECT_EQ(m.Name, c.name) << c.what;
    EXPECT_EQ(m.Fields, c.fields) << c.what;
  }
}

// The empty third field shows up as two CRs in a row and comes back as an empty field.
// BuildGameMessage puts the flag 0000 in front, BuildGameMessageBody does not.
TEST(GameMessageFormat, BuildRoundTripsThroughParse) {
  const Fields fields = {"Alice", Gbk("你好"), "", "1;2;3"};
  const std::string text = BuildGameMessage("[ch_Chat]", fields);
  EXPECT_EQ(text, "0000[ch_Chat]Alice\r" + Gbk("你好") + "\r\r1;2;3");
  TParsedGameMessage m = ParseGameMessage(text);
  EXPECT_EQ(m.Name, "[ch_Chat]");
  EXPECT_EQ(m.Fields, fields);

  EXPECT_EQ(BuildGameMessage("[c_Delay]", {}), "0000[c_Delay]");
  EXPECT_EQ(BuildGameMessageBody("[ch_Logon]", {"a", "b"}), "[ch_Logon]a\rb");
}

TEST(GameMessageFormat, SubFields) {
  EXPECT_EQ(SplitSubFields("12;7;33"), (Fields{"12", "7", "33"}));
  EXPECT_EQ(SplitSubFields("5"), (Fields{"5"}));
  // An empty text is a list of no entries, not of one empty entry, while a semicolon at the end
  // still adds an empty one.
  EXPECT_EQ(SplitSubFields(""), Fields{});
  EXPECT_EQ(SplitSubFields("1;;2;"), (Fields{"1", "", "2", ""}));
  EXPECT_EQ(JoinSubFields({"12", "7", "33"}), "12;7;33");
  EXPECT_EQ(JoinSubFields({}), "");
}

}  // namespace
