/*
 * Checks the text and address rules behind web pages, and where an opened page ends up. The first
 * tests call the parsers directly with tables of input and expected output. The WebPages fixture
 * then sets the configured hosts and installs recorders at two levels, the page hooks and the
 * system's address opener, so a test can tell which route a page took. Tests that clear the hooks
 * let the call fall through to the opener.
 */
#include "shell/WebBrowserUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/LocalCfg.h"
#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "platform/WebAddress.h"
#include "shell/LoginWeb.h"

namespace {

// Name and Params are written in UTF-8 and converted before comparing, because the parser returns
// GBK. They are not compared when Command is false.
struct TBridgeCase {
  const char* Address;
  bool Command;
  const char* Name;    // UTF-8
  const char* Params;  // UTF-8
};

TEST(WebBridge, ParsesCommandAddresses) {
  // The whole address is decoded before the scheme and the comma are looked for, so
  // "command%3AcloseWin%2Cx" is a command too. Surrounding blanks are dropped, "+" becomes a
  // space, and a broken escape such as "%zz" stays as written. A comma is required, but both sides
  // of it may be empty.
  const TBridgeCase cases[] = {
      {"command:closeWin,x", true, "closeWin", "x"},
      {"COMMAND:a,b,c", true, "a", "b,c"},
      {"  command:updateWuXing,250\r\n", true, "updateWuXing", "250"},
      {"command:closeWin", false, "", ""},
      {"command:%E6%82%9F%E6%80%A7,%E4%B8%80+2", true, "悟性", "一 2"},
      {"command%3AcloseWin%2Cx", true, "closeWin", "x"},
      {"command:a,100%", true, "a", "100%"},
      {"command:a,%zz", true, "a", "%zz"},
      {"http://web.example/command:a,b", false, "", ""},
      {"", false, "", ""},
      {"command:,", true, "", ""},
  };
  for (const TBridgeCase& c : cases) {
    SCOPED_TRACE(c.Address);
    // A new result for each row keeps one row's name and parameters out of the next.
    TBridgeCommand command;
    ASSERT_EQ(ParseBridgeCommand(c.Address, command), c.Command);
    if (!c.Command) continue;
    EXPECT_EQ(command.Name, Gbk(c.Name));
    EXPECT_EQ(command.Params, Gbk(c.Params));
  }
}

TEST(WebBridge, ActivitiesPageModes) {
  EXPECT_TRUE(IsActivitiesPageCommand("activitiespage"));
  EXPECT_TRUE(IsActivitiesPageCommand("ActivitiesPage"));
  EXPECT_FALSE(IsActivitiesPageCommand("ActivitiesPages"));

  struct TCase {
    const char* Params;
    TActivitiesMode Mode;
    const char* Address;
  };
  // The mode word is compared with its case, unlike the command name, so "embed" falls back to
  // System. The address runs to the next separator: "{/#13/}tail" is cut off. Without a separator
  // the mode is still read and the address is empty.
  const TCase cases[] = {
      {"IE{/#13/}http://web.example/a", TActivitiesMode::Outside, "http://web.example/a"},
      {"Embed{/#13/}http://web.example/b?x=%d{/#13/}tail", TActivitiesMode::Embed, "http://web.example/b?x=%d"},
      {"Other{/#13/}http://web.example/c", TActivitiesMode::System, "http://web.example/c"},
      {"embed{/#13/}http://web.example/d", TActivitiesMode::System, "http://web.example/d"},
      {"Embed", TActivitiesMode::Embed, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Params);
    const TActivitiesPage page = ParseActivitiesPage(c.Params);
    EXPECT_EQ(page.Mode, c.Mode);
    EXPECT_EQ(page.Address, c.Address);
  }
}

TEST(WebHosts, HostOfAnAddress) {
  struct TCase {
    const char* Address;
    bool Web;
    const char* Host;
  };
  // The host comes back in lower case without user name or port, and an IPv6 host keeps its
  // brackets. A backslash ends the host as a slash does, so in the fourth row the host is
  // "evil.example" and not the name after the "@". An address with an empty host is refused.
  const TCase cases[] = {
      {"http://Web.Example/page", true, "web.example"},
      {"https://web.example:8080?x", true, "web.example"},
      {"http://user:pw@web.example/", true, "web.example"},
      {"http://evil.example\\@web.example/", true, "evil.example"},
      {"http://[::1]:80/", true, "[::1]"},
      {"ftp://web.example/", false, ""},
      {"file:///etc/passwd", false, ""},
      {"javascript:alert(1)", false, ""},
      {"http:///path", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Address);
    std::string host;
    ASSERT_EQ(WebHostOf(c.Address, host), c.Web);
    if (c.Web) {
      EXPECT_EQ(host, c.Host);
    }
  }
}

// Web settings of a test, restored afterwards; pages go to recorders, never to a real
// browser.
class WebPages : public ::testing::Test {
 protected:
  // The fields follow the order of the hook's arguments, height before width. Both are plain
  // integers, so swapping them would still compile.
  struct TWindow {
    std::string Url, User, Digest;
    bool Modal;
    int32_t Height, Width;
  };
  struct TProgram {
    int32_t Mode;
    std::string Url;
  };

  // LoginWebURL is emptied so that the signed login has no key address and falls back to the
  // unsigned page.
  WebPages() : saved_(LocalCfg) {
    LocalCfg.BankURL = "http://bank.example/store";
    LocalCfg.ConsortiaURL = "https://guild.example/g";
    LocalCfg.ShopURL = "http://shop.example/s?a=1";
    LocalCfg.LoginWebURL.clear();
    TWebPageHooks hooks;
    hooks.OpenBrowserWindow = [this](const std::string& url, const std::string& user, const std::string& digest,
                                     bool modal, int32_t height, int32_t width) {
      windows.push_back({url, user, digest, modal, height, width});
    };
    hooks.RunProgram = [this](int32_t mode, const std::string& url) {
      programs.push_back({mode, url});
      return true;
    };
    SetWebPageHooks(std::move(hooks));
    // This second recorder catches pages that get past the hooks, which lets a test assert that
    // none did.
    SetWebAddressOpener([this](const std::string& address) {
      systemOpened.push_back(address);
      return true;
    });
    FreeLoginWeb();
  }
  // Hooks and opener point into this fixture, so both are removed before the remaining messages
  // run; the settings are restored once nothing can read the test's values any more.
  ~WebPages() override {
    SetWebPageHooks({});
    SetWebAddressOpener({});
    FreeLoginWeb();
    DispatchMessages();
    LocalCfg = saved_;
  }

  std::vector<TWindow> windows;
  std::vector<TProgram> programs;
  std::vector<std::string> systemOpened;

 private:
  TLocalCfg saved_;
};

TEST_F(WebPages, ConfiguredHostsComeFromTheWebSettings) {
  const std::vector<std::string> hosts = ConfiguredWebHosts();
  // The list has host names without paths, in the order bank, shop, guild.
  EXPECT_EQ(hosts, (std::vector<std::string>{"bank.example", "shop.example", "guild.example"}));
  // Scheme, case, path and query make no difference to a match. The refused ones below show that
  // the whole host has to be equal, that a name in the query does not count, that the scheme must
  // be a web one, and that a space spoils the address.
  EXPECT_TRUE(IsConfiguredWebAddress("HTTPS://Bank.Example/other?x=1"));
  EXPECT_FALSE(IsConfiguredWebAddress("http://bank.example.evil/"));
  EXPECT_FALSE(IsConfiguredWebAddress("http://evil.example/?bank.example"));
  EXPECT_FALSE(IsConfiguredWebAddress("file://bank.example/etc/passwd"));
  EXPECT_FALSE(IsConfiguredWebAddress("http://bank.example/a b"));
}

TEST_F(WebPages, KindsAndModes) {
  // Kind 0 without a digest keeps its address (nothing to sign on with).
  OpenWebPage(kWebPageStore, 0, LocalCfg.BankURL, {}, {}, "player");
  // Mode 0 asks for a browser window; the other modes used here go to RunProgram with their number
  // unchanged, even 7.
  OpenWebPage(kWebPageStore, 1, LocalCfg.BankURL, {}, {}, "player");
  OpenWebPage(kWebPagePlain, 0, "http://reg.example/", {}, {}, {});
  OpenWebPage(kWebPagePlain, 2, "http://reg.example/", {}, {}, {});
  OpenWebPage(kWebPagePlain, 7, "http://reg.example/", {}, {}, {});
  // This call and the next leave no trace in any recorder, which is why three windows and four
  // programs are expected below.
  OpenWebPage(1, 0, "http://reg.example/", {}, {}, {});
  OpenWebPage(3, 2, "http://reg.example/", {}, {}, {});
  // Without a key address the signed login opens the page unsigned, through the same
  // window or program.
  OpenWebPage(kWebPageConsortia, 0, LocalCfg.ConsortiaURL, {}, "digest", "player");
  OpenWebPage(kWebPageShop, 2, LocalCfg.ShopURL, {}, "digest", "player");
  // Whatever was posted to the loop has to arrive before the recorders are counted.
  DispatchMessages();

  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].Url, LocalCfg.BankURL);
  EXPECT_EQ(windows[0].User, "player");
  EXPECT_TRUE(windows[0].Modal);
  EXPECT_EQ(windows[0].Width, 1024);
  EXPECT_EQ(windows[0].Height, 768);
  EXPECT_EQ(windows[1].Url, "http://reg.example/");
  // The random number differs from run to run, so only the start of the address is compared; rfind
  // with position 0 tests for a prefix.
  EXPECT_EQ(windows[2].Url.rfind(LocalCfg.ConsortiaURL + "?randomId=", 0), 0u) << windows[2].Url;
  EXPECT_EQ(windows[2].Digest, "digest");

  ASSERT_EQ(programs.size(), 4u);
  EXPECT_EQ(programs[0].Mode, 1);
  EXPECT_EQ(programs[0].Url, LocalCfg.BankURL);
  EXPECT_EQ(programs[1].Mode, 2);
  EXPECT_EQ(programs[2].Mode, 7);
  EXPECT_EQ(programs[3].Mode, 2);
  EXPECT_EQ(programs[3].Url.rfind(LocalCfg.ShopURL + "?randomId=", 0), 0u) << programs[3].Url;
  EXPECT_TRUE(systemOpened.empty());
}

TEST_F(WebPages, RunProgramOpensOnlyWebAddressesAsOneArgument) {
  // Without the hook, RunProgram does its own checking and ends at the recorded opener.
  SetWebPageHooks({});
  const char* refused[] = {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
                           "http://a.example/ -e sh", "", "mailto:x@y", "http://"};
  for (const char* url : refused) EXPECT_FALSE(RunProgram(2, url)) << url;
  EXPECT_TRUE(systemOpened.empty());

  // The shell characters reach the opener unchanged, as part of the one address.
  EXPECT_TRUE(RunProgram(1, "http://a.example/x?y=1&z=$(id)"));
  EXPECT_TRUE(RunProgram(2, "HTTPS://a.example/"));
  EXPECT_EQ(systemOpened, (std::vector<std::string>{"http://a.example/x?y=1&z=$(id)", "HTTPS://a.example/"}));
}

TEST_F(WebPages, WithoutABrowserWindowThePageGoesToTheSystem) {
  SetWebPageHooks({});
  OpenPlainPage("http://reg.example/");
  // An address that is not a web address is dropped here and not passed on, so the opener sees one
  // page.
  OpenPlainPage("file:///etc/passwd");
  EXPECT_EQ(systemOpened, (std::vector<std::string>{"http://reg.example/"}));
}

TEST_F(WebPages, ActivitiesPageSignsOnlyConfiguredHosts) {
  // A page on another host, or no web address, is opened exactly as the page gave it.
  EXPECT_EQ(ActivitiesPageAddress("http://evil.example/?k=%d&u=%s", "player", "digest"),
            "http://evil.example/?k=%d&u=%s");
  EXPECT_EQ(ActivitiesPageAddress("file:///x%s", "player", "digest"), "file:///x%s");
  // No digest: nothing to sign on with, the address stays.
  EXPECT_EQ(ActivitiesPageAddress("http://bank.example/?k=%d&u=%s", "player", ""),
            "http://bank.example/?k=%d&u=%s");
}

}  // namespace

namespace {

TEST(WebPageTexts, WuXingAmount) {
  struct TCase {
    const char* Params;
    bool Read;
    int64_t Amount;
  };
  // The number must fill the text after the separator: a leading space, a trailing letter or
  // nothing at all fails. INT64_MAX is still read, and one more overflows and is refused.
  const TCase cases[] = {
      {"money{/#13/}250", true, 250},
      {"{/#13/}9223372036854775807", true, INT64_MAX},
      {"x{/#13/}-5", true, -5},
      {"x{/#13/}9223372036854775808", false, 0},
      {"x{/#13/}12a", false, 0},
      {"x{/#13/}", false, 0},
      {"x{/#13/} 1", false, 0},
      {"250", false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Params);
    // The start value 7 shows that a failed read leaves the caller's variable untouched.
    int64_t amount = 7;
    ASSERT_EQ(ParseWuXingAmount(c.Params, amount), c.Read);
    EXPECT_EQ(amount, c.Read ? c.Amount : 7);
  }
}

TEST(WebPageTexts, LoadFailedText) {
  // Texts under two characters are replaced by this one. Characters count, not bytes: the single
  // Chinese character takes two bytes in GBK and is still too short, while "ab" with its two bytes
  // is long enough.
  const std::string fallback = Gbk("加载网页失败，请稍后重试！");
  EXPECT_EQ(WebLoadFailedText(""), fallback);
  EXPECT_EQ(WebLoadFailedText("x"), fallback);
  EXPECT_EQ(WebLoadFailedText(Gbk("错")), fallback);
  EXPECT_EQ(WebLoadFailedText("ab"), "ab");
  EXPECT_EQ(WebLoadFailedText(Gbk("错误")), Gbk("错误"));
}

}  // namespace
