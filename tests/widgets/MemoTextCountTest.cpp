/*
 * Table-driven checks that a text is cut into plain pieces and brace tags, a piece carrying true
 * when it is a tag, and that stripping joins the plain pieces alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "widgets/HintSprite.h"

namespace {

// The hex literals are broken before a and b because a hex escape takes in each hex digit that
// follows it.
TEST(MemoTextCount, SplitsPlainTextAndTags) {
  const struct {
    const char* name;
    std::string text;
    TMemoTextArray pieces;
  } cases[] = {
      {"empty", "", {}},
      {"blanks only", " \t\r\n", {}},
      {"trimmed plain text", "  one line \r\n", {{"one line", false}}},
      {"colour tag then a word", "{\\style=\\c$FFFFFF}Word",
       {{"{\\style=\\c$FFFFFF}", true}, {"Word", false}}},
      {"alternating", "a{b}c{//}", {{"a", false}, {"{b}", true}, {"c", false}, {"{//}", true}}},
      {"tags back to back", "{x}{y}", {{"{x}", true}, {"{y}", true}}},
      {"reversed braces stay plain", "a}b{c}", {{"a}b{c}", false}}},
      {"unclosed brace stays plain", "x{y}z{w", {{"x", false}, {"{y}", true}, {"z{w", false}}},
      // 0x81 0x7B and 0x81 0x7D are double-byte characters whose second bytes look like
      // braces; they never open or close a tag.
      {"braces as second bytes", "\x81\x7D" "a{\x81\x7B" "b}c",
       {{"\x81\x7D" "a", false}, {"{\x81\x7B" "b}", true}, {"c", false}}},
  };
  for (const auto& c : cases) {
    // Starts with a leftover piece, so a Split that appends instead of replacing fails; the empty
    // inputs must leave nothing behind.
    TMemoTextArray pieces{{"stale", true}};
    TMemoTextCount::Split(c.text, pieces);
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }
}

TEST(MemoTextCount, StripKeepsThePlainPieces) {
  const struct {
    std::string text, plain;
  } cases[] = {
      {"{\\style=\\c$FFFFFF}Word", "Word"},
      {" a{b}c{//}d ", "acd"},
      {"a}b{c}", "a}b{c}"},
      {"{only a tag}", ""},
  };
  for (const auto& c : cases) {
    // The tag-only case has to overwrite this with an empty string.
    std::string plain = "stale";
    TMemoTextCount::Strip(c.text, plain);
    EXPECT_EQ(plain, c.plain) << c.text;
  }
}

}  // namespace
