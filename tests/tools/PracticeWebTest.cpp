/*
 * Tests the practice web server's sign-on, first by calling Answer directly and then over HTTP on
 * a real port. A login-start reply brings a token in its cookie and a key in its body; the client
 * signs name, digest and key with MD5, and a correct sign ties the name to the token. After that
 * the token is what opens the server API, so the calls have to come in this order.
 */
#include "tools/practice-server/PracticeWeb.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Gamemd5.h"
#include "foundation/MyCrypt.h"
#include "net/httpRequest.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kDigest = "0123456789ABCDEF0123456789ABCDEF";

// Lowers the text before hashing and the hex after it, so the letter case of kDigest has no
// influence on the sign. The casts to unsigned char are needed because std::tolower is undefined
// for negative values, which the UTF-8 bytes of a name can be.
std::string lowerHexMd5(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const TMd5Digest d = Md5Digest(text);
  std::string hex = BytesToHex(d.data(), d.size());
  for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

TPracticeHttpRequest rpc(const std::string& target, const nlohmann::json& params, const std::string& method) {
  TPracticeHttpRequest r;
  r.Method = "POST";
  r.Target = target;
  r.Body = nlohmann::json{{"id", "login"}, {"method", method}, {"params", params}}.dump();
  return r;
}

// Cuts from behind the "=" to the next ";": "pxn-token=ab; x" gives "ab". With no ";" the length
// becomes huge and substr stops at the end of the text. A reply without the cookie gives an empty
// string.
std::string tokenOf(const TPracticeHttpReply& reply) {
  const std::string cookie = "Set-Cookie: pxn-token=";
  const size_t at = reply.ExtraHeaders.find(cookie);
  if (at == std::string::npos) return {};
  return reply.ExtraHeaders.substr(at + cookie.size(), reply.ExtraHeaders.find(';', at) - at - cookie.size());
}

TEST(PracticeWeb, SignsOnOnlyWithTheSignOfTheGameLogonsDigest) {
  TPracticeWeb web;
  // The name is registered in GBK with a capital P, but signs on below as lower-case UTF-8. Both
  // forms must lead to the same digest.
  web.RememberDigest(Gbk("Player张"), kDigest);
  const TPracticeHttpReply start = web.Answer(rpc("/sso?randomId=1", nlohmann::json::array(), "login-start"));
  const std::string token = tokenOf(start);
  ASSERT_EQ(token.size(), 32u);
  const std::string startKey = nlohmann::json::parse(start.Body)["result"].get<std::string>();
  const std::string name = GbkToUtf8(Gbk("player张"));
  const std::string query = "/sso?token=" + token + "&randomId=2";

  // A wrong sign, then the right one.
  auto valid = [&] {
    // The result is an object only once the token is signed on; before that the lambda returns an
    // empty name.
    const auto reply = nlohmann::json::parse(web.Answer(rpc(query, nlohmann::json::array(), "valid-user")).Body);
    return reply["result"].is_object() ? reply["result"]["username"].get<std::string>() : std::string();
  };
  // The failed attempt must not use up the start key, since the next login signs with the same
  // one.
  web.Answer(rpc(query, {name, lowerHexMd5(name + kDigest + "wrong")}, "login"));
  EXPECT_EQ(valid(), "");
  web.Answer(rpc(query, {name, lowerHexMd5(name + kDigest + startKey)}, "login"));
  EXPECT_EQ(valid(), name);
  const auto key = nlohmann::json::parse(web.Answer(rpc(query, nlohmann::json::array(), "generate-key")).Body);
  EXPECT_FALSE(key["result"]["code"].get<std::string>().empty());
  // Another token knows nothing.
  const auto other = nlohmann::json::parse(web.Answer(rpc("/sso?token=x", nlohmann::json::array(), "valid-user")).Body);
  EXPECT_TRUE(other["result"].is_null());

  // The server API answers the signed-on token cookie only.
  TPracticeHttpRequest api = rpc("/api/match", {name}, "is-server-start");
  // Without the cookie header the request is refused; the same request passes once the header is
  // set.
  EXPECT_EQ(web.Answer(api).Status, 403);
  api.Headers["cookie"] = "pxn-token=" + token;
  const TPracticeHttpReply match = web.Answer(api);
  EXPECT_EQ(match.Status, 200);
  EXPECT_EQ(nlohmann::json::parse(match.Body)["result"], "true");
  api.Target = "/api/area";
  EXPECT_EQ(nlohmann::json::parse(web.Answer(api).Body)["result"]["is-server-start"], "true");
  // Counts the match and area requests. The refused one carried no token and is not included.
  EXPECT_EQ(web.ApiRequestsWithToken(), 2);
}

TEST(PracticeWeb, AnswersOverHttpOnTheLoopbackAddress) {
  TPracticeWebOptions options;
  options.LeagueOpen = false;
  TPracticeWeb web(options);
  std::string error;
  ASSERT_TRUE(web.Start(error)) << error;
  const TPracticeWebAddresses addresses = PracticeWebAddresses(web.Port());
  EXPECT_EQ(addresses.LoginWebURL, "http://127.0.0.1:" + std::to_string(web.Port()) + "/key?user=%s&randomId=%d");
  ThttpRequest http;
  std::string reply;
  // The arguments fill the address's %s and %d in that order.
  ASSERT_TRUE(http.Get(reply, addresses.LoginWebURL, {std::string("player"), int64_t{7}}));
  EXPECT_EQ(reply.size(), 16u);
  ASSERT_TRUE(http.Post(reply, addresses.AutoLoginWebURL + "?randomId=%d", {int64_t{1}},
                        R"({"id":"login-start","method":"login-start","params":[]})"));
  EXPECT_TRUE(nlohmann::json::parse(reply)["result"].is_string());
  bool sawToken = false;
  // rfind with position 0 can match only at the start of the line, which makes it a test for a
  // prefix.
  for (const std::string& line : http.ReplyHeaderLines()) sawToken |= line.rfind("Set-Cookie: pxn-token=", 0) == 0;
  EXPECT_TRUE(sawToken);
  // Without a signed-on token the server API refuses.
  EXPECT_FALSE(http.Post(reply, addresses.MatchApiUrl, {}, "{}"));
  web.Stop();
}

}  // namespace
