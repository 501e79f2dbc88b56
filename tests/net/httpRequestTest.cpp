/*
 * Tests the HTTP client against a server on the loopback address that hands out prepared replies
 * and records the requests it got. A URL is first a format that FormatUrl fills with typed
 * arguments; if that fails, nothing is sent. A test sets the reply, makes the call, then compares
 * both the returned text and the recorded request. One ThttpRequest keeps cookies, added header
 * lines and the content type from call to call, so the order of calls within a test matters.
 */
#include "net/httpRequest.h"

#include <gtest/gtest.h>

#include "platform/TextCodec.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

TEST(FormatUrl, Directives) {
  struct Case {
    std::string format;
    std::vector<TFormatArg> args;
    // Empty when the format is refused; otherwise the finished URL.
    std::optional<std::string> url;
  };
  // The accepted rows show that directives work in either case, that %x writes capitals (255 gives
  // FF), that "%%" becomes one percent sign, and that surplus arguments are ignored. The refused
  // ones show that an argument's type must match its directive: no conversion between text and
  // number takes place.
  const std::vector<Case> cases = {
      {"http://h/a", {}, "http://h/a"},
      {"http://h/%s?id=%d", {std::string("p"), int64_t{-42}}, "http://h/p?id=-42"},
      {"http://h/%x", {int64_t{255}}, "http://h/FF"},
      {"http://h/a%%20b", {}, "http://h/a%20b"},
      {"http://h/%S%D", {std::string("x"), int64_t{7}}, "http://h/x7"},
      {"http://h/%s", {std::string("a"), std::string("unused")}, "http://h/a"},
      {"http://h/a%20b", {}, std::nullopt},          // "%2" is not a directive: the URL needs "%%"
      {"http://h/%", {}, std::nullopt},              // incomplete
      {"http://h/%s", {}, std::nullopt},             // no argument
      {"http://h/%d", {std::string("7")}, std::nullopt},  // a text where a number belongs
      {"http://h/%s", {int64_t{7}}, std::nullopt},
      {"http://h/%5d", {int64_t{7}}, std::nullopt},  // widths are not taken
  };
  for (const Case& c : cases) EXPECT_EQ(FormatUrl(c.format, c.args), c.url) << c.format;
}

class HttpRequests : public ::testing::Test {
 protected:
  LoopbackHttpServer server;
  ThttpRequest http;
};

TEST_F(HttpRequests, PostSendsTheBodyAsItIsWithTheEncodingHeader) {
  server.SetReply({200, "the reply", {}});
  std::string reply;
  // The bytes 01 and FF are neither printable nor valid UTF-8 together, so they would show up any
  // conversion of the body, although the encoding header says utf-8.
  ASSERT_TRUE(http.Post(reply, server.Url("/svc/%s?n=%d"), {std::string("call"), int64_t{3}}, "a=1&b=\x01\xFF"));
  EXPECT_EQ(reply, "the reply");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Method, "POST");
  EXPECT_EQ(requests[0].Target, "/svc/call?n=3");
  EXPECT_EQ(requests[0].Body, "a=1&b=\x01\xFF");
  EXPECT_EQ(requests[0].Header("Content-Encoding"), "utf-8");
  EXPECT_EQ(requests[0].Header("Content-Type"), "");  // no form type is claimed for a plain body
  EXPECT_EQ(requests[0].Header("Expect"), "");
}

TEST_F(HttpRequests, FailuresReturnFalseAndLeaveTheReply) {
  // Filled beforehand and compared once at the end, after six failing calls, so a single one that
  // wrote to it would be noticed.
  std::string reply = "before";
  server.SetReply({404, "missing", {}});
  EXPECT_FALSE(http.Post(reply, server.Url("/x"), {}, "b"));
  server.SetReply({500, "broken", {}});
  EXPECT_FALSE(http.Post(reply, server.Url("/x"), {}, "b"));
  // A redirect is not followed, so a body is never posted somewhere else.
  server.SetReply({302, "", {"Location: http://127.0.0.1:1/elsewhere"}});
  EXPECT_FALSE(http.Post(reply, server.Url("/x"), {}, "b"));
  // One request for each of the three replies above; the count then serves as the mark that the
  // bad format must not move.
  EXPECT_EQ(server.Requests().size(), 3u);
  // A bad format sends nothing.
  EXPECT_FALSE(http.Post(reply, server.Url("/50%"), {}, "b"));
  EXPECT_EQ(server.Requests().size(), 3u);
  // Nothing listens, and a scheme that is not HTTP.
  EXPECT_FALSE(http.Post(reply, "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/", {}, "b"));
  // This file normally exists on a Unix system, so the failure comes from the scheme and not from
  // a missing file.
  EXPECT_FALSE(http.Post(reply, "file:///etc/passwd", {}, ""));
  EXPECT_EQ(reply, "before");
}

TEST_F(HttpRequests, ASilentServerTimesOut) {
  DeafPeer deaf;
  // Must come before the Post: the peer never answers, and these limits are what ends the call.
  http.SetTimeouts(500, 500);
  std::string reply;
  EXPECT_FALSE(http.Post(reply, "http://127.0.0.1:" + std::to_string(deaf.Port()) + "/", {}, "b"));
}

TEST_F(HttpRequests, CookiesOfAnAnswerGoWithLaterRequests) {
  server.SetReply({200, "{}", {"Set-Cookie: session=abc123; Path=/"}});
  std::string reply;
  ASSERT_TRUE(http.Post(reply, server.Url("/login"), {}, ""));
  // This reply sets no cookie, so the one seen in the second request can only come from what the
  // client kept.
  server.SetReply({200, "{}", {}});
  // A default string_view has a null data pointer, unlike the "" above; both mean an empty body,
  // which is still announced with a length of 0.
  ASSERT_TRUE(http.Post(reply, server.Url("/next"), {}, std::string_view()));
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Cookie"), "");
  EXPECT_EQ(requests[1].Header("Cookie"), "session=abc123");
  EXPECT_EQ(requests[1].Header("Content-Length"), "0");
  EXPECT_EQ(requests[1].Body, "");
  // Another client has its own cookies.
  ThttpRequest other;
  ASSERT_TRUE(other.Post(reply, server.Url("/next"), {}, ""));
  EXPECT_EQ(server.Requests().back().Header("Cookie"), "");
}

TEST_F(HttpRequests, PostJsonConvertsBothWays) {
  server.SetReply({200, R"({"code":0,"name":"张三","list":[1,2]})", {}});
  // The body is handed over in GBK and converted to UTF-8 for sending. The address is a format
  // here too, so "%%20" is needed to send "%20".
  std::optional<nlohmann::json> json = http.PostJson(server.Url("/j?q=a%%20b"), Gbk(R"({"who":"李四"})"));
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["code"], 0);
  // The parsed values are UTF-8 again, which is why the plain literal matches without Gbk().
  EXPECT_EQ((*json)["name"], "张三");
  EXPECT_EQ((*json)["list"].size(), 2u);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Target, "/j?q=a%20b");
  EXPECT_EQ(requests[0].Body, R"({"who":"李四"})");  // UTF-8 on the wire

  // A character GBK cannot hold reaches the JSON as "?", as every text of the client does.
  server.SetReply({200, "{\"t\":\"\xF0\x9F\x98\x80\"}", {}});
  json = http.PostJson(server.Url("/j"), "");
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["t"], "?");
}

TEST_F(HttpRequests, PostJsonWithoutJson) {
  // Text that is no JSON, JSON cut short, an empty reply, and valid JSON under status 500: the
  // last shows that the status counts before the content.
  for (const THttpTestReply& reply : {THttpTestReply{200, "not json", {}}, THttpTestReply{200, "{\"a\":", {}},
                                      THttpTestReply{200, "", {}}, THttpTestReply{500, "{}", {}}}) {
    server.SetReply(reply);
    EXPECT_FALSE(http.PostJson(server.Url("/j"), "{}")) << reply.Body;
  }
  EXPECT_FALSE(http.PostJson(server.Url("/j?x=100%"), "{}"));  // the URL is a format
}

TEST_F(HttpRequests, GetAndHeaderLinesBothWays) {
  // The same path answers differently by method, so a request sent with the wrong one would get
  // the wrong reply.
  server.Route("GET", "/key", {200, "the-key", {"Set-Cookie: a=1; Path=/", "X-Extra: two words"}});
  server.Route("POST", "/key", {500, "no posts here", {"X-Why: a post"}});
  ASSERT_TRUE(http.AddHeaderLine("Accept: */*"));
  http.SetContentType("text/json; charset=UTF-8");
  std::string reply;
  // The encoded name contains "%d5", which looks like a directive. It arrives unchanged because
  // arguments are inserted as they are and not read as a format again.
  ASSERT_TRUE(http.Get(reply, server.Url("/key?user=%s&randomId=%d"), {UrlEncode(Gbk("张 三&")), int64_t{42}}));
  EXPECT_EQ(reply, "the-key");
  // The lines come in the order sent, without the status line; 7 is the length of "the-key".
  EXPECT_EQ(http.ReplyHeaderLines(),
            (std::vector<std::string>{"Set-Cookie: a=1; Path=/", "X-Extra: two words", "Content-Length: 7",
                                      "Connection: close"}));
  // A failed answer still shows its header lines; a POST after the GET is a POST again.
  EXPECT_FALSE(http.Post(reply, server.Url("/key"), {}, "{}"));
  // The lines of the GET are gone: each request replaces those of the one before, and the last
  // call below leaves none.
  EXPECT_EQ(http.ReplyHeaderLines().front(), "X-Why: a post");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Method, "GET");
  EXPECT_EQ(requests[0].Target, "/key?user=%d5%c5+%c8%fd%26&randomId=42");
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  EXPECT_EQ(requests[0].Body, "");
  EXPECT_EQ(requests[1].Method, "POST");
  EXPECT_EQ(requests[1].Header("Content-Type"), "text/json; charset=UTF-8");
  EXPECT_EQ(requests[1].Header("Cookie"), "a=1");
  // Nothing arrived: no header lines.
  EXPECT_FALSE(http.Get(reply, "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/", {}));
  EXPECT_TRUE(http.ReplyHeaderLines().empty());
}

TEST_F(HttpRequests, AHeaderLineCannotStartAnother) {
  EXPECT_FALSE(http.AddHeaderLine("Cookie: a=1\r\nX-Injected: 1"));
  EXPECT_FALSE(http.AddHeaderLine("Cookie: a=1\nX-Injected: 1"));
  // The length of 12 keeps the zero byte inside the text; without it the string would end after
  // "a". It counts eleven characters and the literal's closing zero.
  EXPECT_FALSE(http.AddHeaderLine(std::string("Cookie: a\0b", 12)));
  std::string reply;
  ASSERT_TRUE(http.Get(reply, server.Url("/"), {}));
  EXPECT_EQ(server.Requests().back().Header("X-Injected"), "");
  // A refused line is dropped whole: not even its harmless first part is sent.
  EXPECT_EQ(server.Requests().back().Header("Cookie"), "");
}

TEST(UrlEncode, TheClassLibrarysHttpEncoding) {
  EXPECT_EQ(UrlEncode("azAZ09!$'()*-._@"), "azAZ09!$'()*-._@");
  // A space becomes "+", and the hex digits are lower case, unlike those of %x in FormatUrl.
  EXPECT_EQ(UrlEncode("a b&c=d+e/f?g%h#\\"), "a+b%26c%3dd%2be%2ff%3fg%25h%23%5c");
  // Works byte by byte. Bytes from 80 up must be taken as unsigned, or they would not give two
  // digits.
  EXPECT_EQ(UrlEncode("\x01\x7F\x80\xFF"), "%01%7f%80%ff");
  EXPECT_EQ(UrlEncode(""), "");
}

}  // namespace
