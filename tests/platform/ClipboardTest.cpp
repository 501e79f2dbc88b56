/*
 * Tests that the clipboard functions convert between the program's GBK and the clipboard's UTF-8,
 * and that missing or empty text reads as no value. The first test goes through a memory
 * clipboard, the second through SDL, before and after its video subsystem starts.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/Clipboard.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "tests/support/MemoryClipboard.h"

namespace {

TEST(Clipboard, TextIsGbkInsideAndUtf8OnTheClipboard) {
  TMemoryClipboard memory;
  EXPECT_FALSE(GetClipboardText().has_value());
  memory.text = "";
  EXPECT_FALSE(GetClipboardText().has_value());  // empty text is no text

  EXPECT_TRUE(SetClipboardText(Gbk("注意=1\r\nb=2")));
  EXPECT_EQ(memory.text, "注意=1\r\nb=2");
  memory.text = "宋体";
  EXPECT_EQ(GetClipboardText(), Gbk("宋体"));
}

TEST(Clipboard, SdlClipboardWorksWithoutADisplay) {
  std::string logged;
  // The hook holds a reference to the local text, so it is removed before the test ends.
  SetDebugOutputHook([&](std::string_view line) { logged += std::string(line); });
  // Before the video subsystem runs there is no clipboard: nothing read, the write logged.
  EXPECT_FALSE(GetClipboardText().has_value());
  EXPECT_FALSE(SetClipboardText("x"));
  EXPECT_NE(logged.find("Clipboard not written"), std::string::npos);
  SetDebugOutputHook(nullptr);

  // SDL picks its driver during initialization, so the hint has to come first.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  EXPECT_TRUE(SetClipboardText(Gbk("注意=5")));
  EXPECT_EQ(GetClipboardText(), Gbk("注意=5"));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
