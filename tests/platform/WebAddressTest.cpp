// Addresses from outside: only http and https ones reach the opener, and nothing else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "platform/WebAddress.h"

namespace {

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreOpened) {
  std::vector<std::string> opened;
  // Answers true for whatever it gets, so a false from OpenWebAddress can only come from the
  // address check.
  SetWebAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  const struct {
    std::string address;
    bool opens;
  } cases[] = {
      {"http://example.org", true},
      {"https://example.org/a?b=c&d", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"http://", false},
      {"https:/x", false},
      {"file:///bin/sh", false},
      {"/usr/bin/xterm", false},
      {"xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {" http://example.org", false},
      {"http://a b", false},
      {"http://a\nb", false},
      {"http://a\x7F", false},
      {"--help", false},
      {"", false},
  };
  for (const auto& c : cases) {
    opened.clear();
    EXPECT_EQ(IsWebAddress(c.address), c.opens) << c.address;
    EXPECT_EQ(OpenWebAddress(c.address), c.opens) << c.address;
    // Comparing the whole list shows that a refused address never reached the opener and an
    // accepted one reached it once, unchanged.
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{}) << c.address;
  }
  // The opener gets the address in UTF-8.
  opened.clear();
  // Gbk turns the literal into GBK bytes, so the address goes in as GBK and has to be converted on
  // the way.
  EXPECT_TRUE(OpenWebAddress("http://x/" + Gbk("中")));
  EXPECT_EQ(opened, std::vector<std::string>{"http://x/中"});
  // The opener holds a reference to the local list, so it must be removed before the list goes.
  SetWebAddressOpener(nullptr);
}

}  // namespace
