/*
 * Runs the login web object against a loopback HTTP server that plays the key service, and records
 * the pages it would open. Start sends a key request in the background; the result comes back
 * through the GUI queue, so nothing reaches the recorded list until a test pumps messages. The
 * expected address is then built from the name, the digest and the served key, with the random
 * number cut off because it differs from run to run. The login web object is shared by the whole
 * process, so the fixture frees it before and after each test.
 */
#include "shell/LoginWeb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "tests/shell/WebServiceFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackPeers.h"

namespace {

struct TOpened {
  std::string Address;
  TBrowserParams Params;
};

class LoginWeb : public ::testing::Test {
 protected:
  // Messages and the shared object left by an earlier test are cleared first. The callback
  // captures this fixture, so it is set on the object obtained after the free.
  LoginWeb() {
    DispatchMessages();
    FreeLoginWeb();
    GetLoginWeb().SetOnOpen([this](const std::string& address, const TBrowserParams& params) {
      opened.push_back({address, params});
    });
  }
  // The body runs before the members are destroyed, so requests are joined and leftover messages
  // run while the key server and the page list still exist.
  ~LoginWeb() override {
    FreeLoginWeb();
    DispatchMessages();
  }
  // The key format takes the user as %s and then the random number as %d; that order matters, as a
  // later test shows by swapping them.
  TBrowserParams page(uint8_t kind, std::string user, std::string url) {
    TBrowserParams p;
    p.Kind = kind;
    p.UserName = std::move(user);
    p.PasswordDigest = kTestDigest;
    p.Url = std::move(url);
    p.KeyUrlFormat = keys.Url("/key?user=%s&randomId=%d");
    return p;
  }
  // Pumps the GUI queue until count pages have opened (bounded).
  bool waitForOpened(size_t count) {
    // The short waits let the deadline be checked even when no message comes. The result is true
    // for more pages than asked, so a test that needs an exact number must check the size itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (opened.size() < count && std::chrono::steady_clock::now() < deadline) {
      WaitForMessage(50);
      DispatchMessages();
    }
    return opened.size() >= count;
  }
  // The address without its random number, which is checked to be one.
  static std::string withoutRandomId(const std::string& address) {
    // The 9 is the length of "randomId=", so "/p?randomId=123" becomes "/p?randomId=". An address
    // without a valid number gets a prefix that makes the comparison fail and still shows the
    // address.
    const size_t at = address.rfind("randomId=");
    if (at == std::string::npos || !IsRandomId(address.substr(at + 9))) return "(no random id) " + address;
    return address.substr(0, at + 9);
  }

  LoopbackHttpServer keys{THttpTestReply{200, "Key-77", {}}};
  std::vector<TOpened> opened;
};

// The name of the tests: a GBK name with a blank and "&".
const std::string kUser = Gbk("张 三&x");

TEST_F(LoginWeb, KindTwoSignsTheGbkNameAndKindFourTheUtf8Name) {
  GetLoginWeb().Start(page(2, kUser, "http://guild.test/page"));
  ASSERT_TRUE(waitForOpened(1));
  GetLoginWeb().Start(page(4, kUser, "http://shop.test/page?from=client"));
  ASSERT_TRUE(waitForOpened(2));

  // ANSI text, no UTF-8 step: MD5 of the GBK bytes of name + digest + key, lower-cased.
  const std::string sign = LowerHexMd5(kUser + kTestDigest + "Key-77");
  // The first character is the GBK bytes d5 c5 here and the UTF-8 bytes e5 bc a0 in the kind 4
  // address below; in both the blank becomes "+" and "&" becomes %26. A URL without a query is
  // continued with "?", one that has a query with "&".
  EXPECT_EQ(withoutRandomId(opened[0].Address),
            "http://guild.test/page?username=%d5%c5+%c8%fd%26x&signId=" + sign + "&randomId=");
  EXPECT_EQ(withoutRandomId(opened[1].Address),
            "http://shop.test/page?from=client&userName=%e5%bc%a0+%e4%b8%89%26x&userCertificate=" + sign +
                "&randomId=");
  EXPECT_EQ(opened[1].Params.Kind, 4);
  EXPECT_EQ(opened[1].Params.UserName, kUser);

  // The key request: the UTF-8 name encoded into the setting's format, a GET with its headers.
  const auto requests = keys.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Method, "GET");
  // This request belongs to the kind 2 page, so the key service gets the UTF-8 name even where the
  // page address carries the GBK one.
  EXPECT_EQ(withoutRandomId(requests[0].Target), "/key?user=%e5%bc%a0+%e4%b8%89%26x&randomId=");
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mozilla/3.0 (compatible; IndyLibrary)");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(requests[0].Header("Content-Encoding"), "utf-8");
  EXPECT_EQ(GetLoginWeb().Pending(), 0u);
}

TEST_F(LoginWeb, AFailedKeyRequestOpensThePageWithOnlyARandomId) {
  // The reply has a body, which must not be taken for a key when the status is 500.
  keys.SetReply({500, "no key", {}});
  GetLoginWeb().Start(page(2, "player", "http://guild.test/page"));
  ASSERT_TRUE(waitForOpened(1));
  EXPECT_EQ(withoutRandomId(opened[0].Address), "http://guild.test/page?randomId=");

  // Nothing listening, an address that is not set, and one that is no format: the same.
  TBrowserParams nobody = page(4, "player", "http://shop.test/p");
  nobody.KeyUrlFormat = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/key?u=%s&r=%d";
  GetLoginWeb().Start(nobody);
  ASSERT_TRUE(waitForOpened(2));
  EXPECT_EQ(withoutRandomId(opened[1].Address), "http://shop.test/p?randomId=");
  nobody.KeyUrlFormat = "";
  GetLoginWeb().Start(nobody);
  // The placeholders are swapped, so the text would meet %d and the number %s. The server is
  // running, yet the format is refused before a request goes out.
  nobody.KeyUrlFormat = keys.Url("/key?u=%d&r=%s");
  GetLoginWeb().Start(nobody);
  ASSERT_TRUE(waitForOpened(4));
  EXPECT_EQ(withoutRandomId(opened[2].Address), "http://shop.test/p?randomId=");
  EXPECT_EQ(withoutRandomId(opened[3].Address), "http://shop.test/p?randomId=");
  // Just the request answered with 500 reached the server.
  EXPECT_EQ(keys.Requests().size(), 1u);
}

TEST_F(LoginWeb, TwoOverlappingRequestsEachOpenTheirOwnPage) {
  // The first key is held back until the second request has arrived.
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0;
  keys.SetHandler([&](const THttpTestRequest& r) {
    std::unique_lock lock(mutex);
    const int n = ++count;
    arrived.notify_all();
    // Waiting releases the mutex, so the second handler can enter and raise the count. The time
    // limit keeps a lost second request from blocking the server for good.
    if (n == 1) arrived.wait_for(lock, std::chrono::seconds(4), [&] { return count >= 2; });
    return THttpTestReply{200, "key-of-" + r.Query("user").value_or("?"), {}};
  });
  GetLoginWeb().Start(page(2, "first", "http://guild.test/one"));
  {
    std::unique_lock lock(mutex);
    // The second Start must come after the first request is in the handler, or the request for
    // "second" could be the one held back.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return count >= 1; }));
  }
  GetLoginWeb().Start(page(4, "second", "http://shop.test/two?a=1"));
  // The queue has not been pumped since either Start, so both requests still count, even if an
  // answer is already there.
  EXPECT_EQ(GetLoginWeb().Pending(), 2u);
  ASSERT_TRUE(waitForOpened(2));
  ASSERT_EQ(opened.size(), 2u);
  // Whichever answers first, each page has its own user and key.
  if (opened[0].Params.Kind == 2) std::swap(opened[0], opened[1]);
  EXPECT_EQ(withoutRandomId(opened[0].Address), "http://shop.test/two?a=1&userName=second&userCertificate=" +
                                                    LowerHexMd5(std::string("second") + kTestDigest + "key-of-second") +
                                                    "&randomId=");
  EXPECT_EQ(withoutRandomId(opened[1].Address), "http://guild.test/one?username=first&signId=" +
                                                    LowerHexMd5(std::string("first") + kTestDigest + "key-of-first") +
                                                    "&randomId=");
  EXPECT_EQ(opened[1].Params.UserName, "first");
}

TEST_F(LoginWeb, ARequestOutlivingItsLoginIsJoinedAndOpensNothing) {
  std::mutex mutex;
  std::condition_variable arrived;
  bool got = false;
  keys.SetHandler([&](const THttpTestRequest&) {
    {
      std::lock_guard lock(mutex);
      got = true;
    }
    arrived.notify_all();
    return THttpTestReply{200, "late-key", {}};
  });
  GetLoginWeb().Start(page(2, "player", "http://guild.test/page"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return got; }));
  }
  FreeLoginWeb();  // joins the request
  // Runs whatever the request may have posted before it was joined; such a message must not open a
  // page.
  for (int i = 0; i < 3; ++i) DispatchMessages();
  EXPECT_TRUE(opened.empty());
  // A silent key service holds the exit only for the request's time-out.
  DeafPeer silent;
  // Set again after the free, so that a page opened by mistake would be recorded and the last
  // check has something to catch.
  GetLoginWeb().SetOnOpen([this](const std::string& address, const TBrowserParams& params) {
    opened.push_back({address, params});
  });
  TBrowserParams p = page(2, "player", "http://guild.test/page");
  p.KeyUrlFormat = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/key?u=%s&r=%d";
  GetLoginWeb().Start(p);
  const auto start = std::chrono::steady_clock::now();
  FreeLoginWeb();
  const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The free may wait for the request's own time-out; the 5000 ms on top are slack for a slow
  // machine.
  EXPECT_LT(held.count(), kWebTotalTimeoutMs + 5000);
  DispatchMessages();
  EXPECT_TRUE(opened.empty());
}

}  // namespace
