/*
 * Checks the single sign-on from its text helpers up to whole exchanges with a local test service
 * that records the requests. Validate without a token sends login-start, then a login that carries
 * the token and a sign made with the start key; with a token it first asks valid-user. Page
 * addresses build on this and add a one-time key from generate-key. The certificate is shared by
 * the whole process and keeps its credentials and token between calls, so a test that needs a new
 * sign-on frees it first.
 */
#include "shell/SsoCertificate.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Gamemd5.h"
#include "foundation/LocalCfg.h"
#include "foundation/MyCrypt.h"
#include "model/UnitPassword.h"
#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"
#include "shell/LoginData.h"
#include "tests/shell/WebServiceFixture.h"

namespace {

// The path is split at slashes and followed through object members; arrays are not entered, so
// result/code finds nothing in a list. Texts come back without quotes and with escapes decoded,
// other values as compact JSON. The whole input must parse, so text after the closing brace fails
// the lookup.
TEST(WebJson, GetJsonPathGivesTextsAndTheJsonOfOtherValues) {
  struct Case {
    std::string json, path;
    bool found;
    std::string value;
  };
  const std::vector<Case> cases = {
      {R"({"result":"TRUE"})", "result", true, "TRUE"},
      {R"({"result":{"is-server-start":true}})", "result/is-server-start", true, "true"},
      {R"({"result":{"code":1234}})", "result/code", true, "1234"},
      {R"({"result":{"a":[1,"x"]}})", "result", true, R"({"a":[1,"x"]})"},
      {R"({"result":null})", "result", true, "null"},
      {R"({"result":"\u5f20\u4e09"})", "result", true, "\xE5\xBC\xA0\xE4\xB8\x89"},
      {R"({"result":{"username":""}})", "result/username", true, ""},
      {R"({"result":{}})", "result/username", false, ""},
      {R"({"result":"text"})", "result/username", false, ""},  // a text has no members
      {R"({"result":[{"code":1}]})", "result/code", false, ""},
      {R"(["result"])", "result", false, ""},
      {"not json", "result", false, ""},
      {"", "result", false, ""},
      {R"({"result":"x"} trailing)", "result", false, ""},
  };
  for (const Case& c : cases) {
    // The preset text tells two results apart: a member that is an empty text is found and
    // overwrites it, while a failed lookup must leave the caller's string alone.
    std::string value = "untouched";
    EXPECT_EQ(GetJsonPath(c.json, c.path, value), c.found) << c.json << " " << c.path;
    EXPECT_EQ(value, c.found ? c.value : "untouched") << c.json << " " << c.path;
  }
}

// The input is raw text, not text that is already escaped. A backslash followed by n is two
// characters and must come back as two; passed through as it is, a JSON reader would turn the pair
// into a line break.
TEST(WebJson, JsonEscapeNameIsAlwaysAValidJsonString) {
  struct Case {
    std::string text, escaped;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\"b", "a\\\"b"},           // the quote gets one backslash
      {"a\\nb", "a\\\\nb"},         // a backslash before n is doubled
      {"a\\tb", "a\\\\tb"},
      {"a\\\\b", "a\\\\\\\\b"},     // two backslashes become four
      {"a\\", "a\\\\"},             // a trailing backslash, left bare it would escape the quote
      {"\\", "\\\\"},
      {"a\\qb", "a\\\\qb"},         // a backslash before any other letter
      {"a\x01" "b", "a\\u0001b"},   // control characters, copied they made the body invalid
      {"a\nb\tc", "a\\nb\\tc"},
      {"\xE5\xBC\xA0", "\xE5\xBC\xA0"},
  };
  for (const Case& c : cases) {
    std::string escaped;
    JsonEscapeName(c.text, escaped);
    EXPECT_EQ(escaped, c.escaped) << c.text;
    // Reading the escaped text back shows that nothing was lost. The false turns exceptions off,
    // so a bad escape gives a discarded value and the failure can name the text.
    const auto back = nlohmann::json::parse("\"" + escaped + "\"", nullptr, false);
    ASSERT_FALSE(back.is_discarded()) << c.text;
    EXPECT_EQ(back.get<std::string>(), c.text);
  }
}

// The token runs from the equals sign to a semicolon on the same line, and the first line with a
// usable one wins. The cookie name is matched with its case. A token with control or non-ASCII
// bytes is refused whole, not cut short, and gives the same empty result as a missing one.
TEST(WebJson, TheTokenIsReadInsideItsOwnHeaderLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string token;
  };
  const std::vector<Case> cases = {
      {{"Content-Type: text/json", "Set-Cookie: pxn-token=abc123; Path=/"}, "abc123"},
      {{"Set-Cookie: pxn-token=abc123"}, ""},  // no ";" after it
      // Joined with the next line, the value would run into "Set-Cookie: other=1".
      {{"Set-Cookie: pxn-token=abc123", "Set-Cookie: other=1; Path=/"}, ""},
      {{"Set-Cookie: other=1; Path=/", "Set-Cookie: pxn-token=second; HttpOnly"}, "second"},
      {{"Set-Cookie: pxn-token=first;", "Set-Cookie: pxn-token=second;"}, "first"},
      {{"Set-Cookie: pxn-token=a\x01" "b; Path=/"}, ""},   // a control character
      {{"Set-Cookie: pxn-token=a\xB0\xA1; Path=/"}, ""},  // bytes beyond ASCII
      {{"Set-Cookie: pxn-token=; Path=/"}, ""},
      {{"Set-Cookie: PXN-TOKEN=abc; Path=/"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SsoTokenFromHeaders(c.lines), c.token) << ::testing::PrintToString(c.lines);
}

TEST(WebJson, LowerCaseSignFoldsAsciiOnly) {
  // The digest's upper case changes nothing; a GBK second byte in A-Z is left alone.
  EXPECT_EQ(LowerCaseSign("UserABCDEF", false), LowerCaseSign("userabcdef", false));
  EXPECT_EQ(LowerCaseSign("UserABCDEF", true), LowerCaseSign("userabcdef", true));
  // Works out the expected sign apart from LowerCaseSign: the MD5 of bytes folded by hand, as
  // lower-case hex.
  auto lowerHex = [](std::string_view bytes) {
    const TMd5Digest d = Md5Digest(bytes);
    std::string hex = BytesToHex(d.data(), d.size());
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
  };
  // With true the text is read as GBK, where a second byte may fall in A-Z; folding it would make
  // another character, so the A stays and the X becomes x. The literals are split because the
  // compiler would take the A after \xB0 as a further hex digit.
  EXPECT_EQ(LowerCaseSign("\xB0" "A" "X", true), lowerHex("\xB0" "A" "x"));  // "\xB0A" is one character
  // With false the text is read as UTF-8, whose multi-byte characters hold no ASCII bytes, so both
  // letters after the character fold.
  EXPECT_EQ(LowerCaseSign("\xE5\xBC\xA0" "AB", false), lowerHex("\xE5\xBC\xA0" "ab"));
}

class SsoSignOn : public TWebServiceFixture {};

// The name is handed over in GBK and sent in UTF-8. One Validate call makes both requests, in this
// order, because the login needs the token and the start key from the first answer.
TEST_F(SsoSignOn, LoginStartThenLoginSignedWithTheStartKey) {
  SetSsoCredentials(service.Url(), Gbk("张三 Big"), "0123456789ABCDEF0123456789ABCDEF");
  ASSERT_TRUE(GetSsoCertificate()->Validate());
  EXPECT_EQ(GetSsoCertificate()->Token(), service.Token());
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 2u);

  const THttpTestRequest& start = requests[0];
  EXPECT_EQ(start.Method, "POST");
  EXPECT_EQ(start.Path(), "/sso");
  EXPECT_TRUE(IsRandomId(start.Query("randomId")));
  EXPECT_FALSE(start.Query("token"));
  EXPECT_EQ(start.Body, R"({"id":"login-start","method":"login-start","params":[]})");
  EXPECT_EQ(start.Header("Content-Type"), "text/json; charset=UTF-8");
  EXPECT_EQ(start.Header("Accept-Encoding"), "UTF-8");

  const THttpTestRequest& login = requests[1];
  EXPECT_EQ(login.Query("token"), service.Token());
  EXPECT_TRUE(IsRandomId(login.Query("randomId")));
  // The sign worked out here: MD5 of the lower-cased UTF-8 name + digest + start key.
  const std::string name = "\xE5\xBC\xA0\xE4\xB8\x89 big";
  const TMd5Digest d = Md5Digest(name + "0123456789abcdef0123456789abcdef" + "startkey-7");
  std::string sign = BytesToHex(d.data(), d.size());
  for (char& c : sign) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(login.Body, R"({"id":"login","method":"login","params":[")" + name + R"(",")" + sign + R"("]})");
  EXPECT_TRUE(service.SignWasRight());
}

// A second Validate asks the service about the token it holds. Once the service has forgotten that
// token, the same call goes on to login-start and login, so the caller sees one true result after
// three requests.
TEST_F(SsoSignOn, AValidTokenIsCheckedAndALostOneLogsOnAgain) {
  SetSsoCredentials(service.Url(), "player", "0123456789ABCDEF0123456789ABCDEF");
  ASSERT_TRUE(GetSsoCertificate()->Validate());
  service.ClearRequests();
  ASSERT_TRUE(GetSsoCertificate()->Validate());
  auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u) << "a valid token needs no new login";
  EXPECT_EQ(requests[0].Body, R"({"id":"login","method":"valid-user","params":[]})");
  EXPECT_EQ(requests[0].Query("token"), service.Token());

  service.ForgetTokens();
  service.ClearRequests();
  ASSERT_TRUE(GetSsoCertificate()->Validate());
  requests = service.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(ParsedMethod(requests[0]), "valid-user");
  EXPECT_EQ(ParsedMethod(requests[1]), "login-start");
  EXPECT_EQ(ParsedMethod(requests[2]), "login");
  EXPECT_EQ(requests[2].Query("token"), service.Token());
}

TEST_F(SsoSignOn, NamesThatNeedEscapesGiveValidLoginBodies) {
  const std::vector<std::string> names = {"a\"b", "a\\nb", "a\\", "\\", "a\\\\b", "a\x01" "b", Gbk("李四\\")};
  for (const std::string& name : names) {
    // Starts each name without a certificate, so the two requests counted below are login-start
    // and login and the body at index 1 is the login's.
    FreeSsoCertificate();
    service.ClearRequests();
    SetSsoCredentials(service.Url(), name, "0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(GetSsoCertificate()->Validate());
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto body = nlohmann::json::parse(requests[1].Body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << requests[1].Body;
    // The parsed name must equal the UTF-8 form of the GBK input; for a name that ends in a
    // backslash, a missing escape would swallow the closing quote and spoil the body.
    EXPECT_EQ(body["params"][0].get<std::string>(), GbkToUtf8(name)) << requests[1].Body;
    EXPECT_TRUE(service.SignWasRight()) << requests[1].Body;
  }
}

// Token gives the raw text, and escaping happens as the address is built. Left bare, the ampersand
// would end the parameter and the rest of the token would be read as another one. The expected
// text is still escaped, with lower-case hex digits.
TEST_F(SsoSignOn, TheTokenIsEscapedInTheQuery) {
  service.SetToken("a&b=c+d");
  SetSsoCredentials(service.Url(), "player", "0123456789ABCDEF0123456789ABCDEF");
  ASSERT_TRUE(GetSsoCertificate()->Validate());
  EXPECT_EQ(GetSsoCertificate()->Token(), "a&b=c+d");
  EXPECT_EQ(service.Requests().back().Query("token"), "a%26b%3dc%2bd");
  EXPECT_TRUE(IsRandomId(service.Requests().back().Query("randomId")));
}

TEST_F(SsoSignOn, FailuresAreFalseWithoutMessages) {
  SetSsoCredentials(service.Url(), "player", "0123456789ABCDEF0123456789ABCDEF");
  service.SetStatus(500);
  EXPECT_FALSE(GetSsoCertificate()->Validate());
  EXPECT_EQ(GetSsoCertificate()->Token(), "");
  FreeSsoCertificate();
  service.ClearRequests();
  // An address that is not set asks nobody.
  SetSsoCredentials("", "player", "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_FALSE(GetSsoCertificate()->Validate());
  std::string key = "old";
  // A failed GenerateKey empties the caller's string, so an old key cannot be taken for a new one.
  // GetJsonPath differs here: it leaves its output untouched.
  GetSsoCertificate()->GenerateKey(key);
  EXPECT_EQ(key, "");
  EXPECT_TRUE(service.Requests().empty());
}

TEST_F(SsoSignOn, EnsureSsoSignOnUsesTheKeptLogonOnce) {
  SetLoginData("Player", "Secret", true);
  ASSERT_TRUE(EnsureSsoSignOn(service.Url()));
  ASSERT_NE(GetSsoCertificate(), nullptr);
  EXPECT_EQ(GetSsoCertificate()->UserName(), "Player");
  std::string digest;
  ASSERT_TRUE(PasswordDigest(true, "Secret", digest));
  // The plain password is turned into its digest before signing, and the sign uses the lower-cased
  // name although UserName keeps the capital P.
  EXPECT_TRUE(service.SignWasRightFor("player", digest));
  std::string token;
  ASSERT_TRUE(GetSsoToken(service.Url(), token));
  EXPECT_EQ(token, service.Token());
  // Credentials are taken once: a changed logon does not replace them.
  SetLoginData("Other", "x", true);
  ASSERT_TRUE(EnsureSsoSignOn(service.Url()));
  EXPECT_EQ(GetSsoCertificate()->UserName(), "Player");
}

// The page address still comes back as the result, with its %d and %s unfilled, and no certificate
// is made.
TEST_F(SsoSignOn, SsoPageUrlWithoutADigestAsksNobody) {
  LocalCfg.AutoLoginWebURL = service.Url();
  std::string address;
  SsoPageUrl(0, "http://shop/page?r=%d&k=%s", "player", address, "", "");
  EXPECT_EQ(address, "http://shop/page?r=%d&k=%s");
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_EQ(GetSsoCertificate(), nullptr);
}

TEST_F(SsoSignOn, SsoPageUrlCarriesANumberAndTheEscapedKey) {
  LocalCfg.AutoLoginWebURL = service.Url();
  service.SetKey("k 1&x");
  std::string address;
  SsoPageUrl(0, "http://shop/page?r=%d&k=%s", "player", address, "", "0123456789ABCDEF0123456789ABCDEF");
  const std::string prefix = "http://shop/page?r=";
  ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
  // The number is random, so the address is cut at its fixed parts and the piece between them is
  // checked by form. In the key k 1&x the space becomes a plus and the ampersand %26, which gives
  // k+1%26x.
  const size_t k = address.find("&k=");
  ASSERT_NE(k, std::string::npos);
  EXPECT_TRUE(IsRandomId(address.substr(prefix.size(), k - prefix.size())));
  EXPECT_EQ(address.substr(k), "&k=k+1%26x");
  EXPECT_EQ(ParsedMethod(service.Requests().back()), "generate-key");

  // A page address that is no format of a number and a text stays as it is.
  SsoPageUrl(0, "http://shop/50%off", "player", address, "", "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(address, "http://shop/50%off");
  // The sign-on fails: unchanged, too.
  service.SetStatus(500);
  // The certificate still holds a token from the calls above. With the token forgotten and the
  // service answering 500, neither the token check nor a new login can succeed.
  service.ForgetTokens();
  SsoPageUrl(0, "http://shop/page?r=%d&k=%s", "player", address, "", "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(address, "http://shop/page?r=%d&k=%s");
}

// Logs one sign-on that works and one that fails, since either may write lines of its own, then
// searches them for the token, the digest, the start key and the plain password.
TEST_F(SsoSignOn, NoSecretReachesTheLog) {
  std::vector<std::string> lines;
  std::mutex mutex;
  SetDebugOutputHook([&](std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  SetLoginData("player", "Secret", true);
  ASSERT_TRUE(EnsureSsoSignOn(service.Url()));
  service.SetStatus(500);
  service.ForgetTokens();
  EXPECT_FALSE(EnsureSsoSignOn(service.Url()));
  // The hook refers to the local list and mutex, so it has to go before they do; after this the
  // list is read without the lock.
  SetDebugOutputHook(nullptr);
  std::string digest;
  ASSERT_TRUE(PasswordDigest(true, "Secret", digest));
  // With no lines captured the loop below would pass without checking anything.
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(service.Token()), std::string::npos) << line;
    EXPECT_EQ(line.find(digest), std::string::npos) << line;
    EXPECT_EQ(line.find("startkey"), std::string::npos) << line;
    EXPECT_EQ(line.find("Secret"), std::string::npos) << line;
  }
}

}  // namespace
