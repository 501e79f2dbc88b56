/*
 * Runs the league queries against a web service on the local machine and checks the two open flags
 * and the requests sent. The fixture points the settings at that service, stores the login data
 * and closes both flags. A scene then signs on, asks the match server and the area server in steps
 * driven by the message loop, and leaves the answers in the shared league data, where the tests
 * read them.
 */
#include "shell/ServerApiQuery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/TextCodec.h"
#include "shell/KRTGameProcess.h"
#include "shell/LoginData.h"
#include "tests/shell/WebServiceFixture.h"
#include "tests/support/LoopbackPeers.h"

namespace {

class TLeagueScene : public TKRTGameProcess {
 public:
  TLeagueScene() : TKRTGameProcess(nullptr, nullptr) {}
};

class LeagueQuery : public TWebServiceFixture {
 protected:
  LeagueQuery() {
    // Messages still queued from earlier are run before the settings and flags below are written,
    // so they cannot change them afterwards.
    DispatchMessages();
    LocalCfg.AutoLoginWebURL = service.Url("/sso");
    LocalCfg.MatchApiUrl = service.Url("/api/match");
    LocalCfg.AreaMatchApiUrl = service.Url("/api/area");
    // The name holds a capital and a GBK character, so the request can show both the lower-casing
    // and the conversion to UTF-8.
    SetLoginData(Gbk("Player张"), "secret", true);
    SetLeagueQueryServices(WebLeagueQueryServices());
    GetZelvarLeagueData().CloseAll();
  }
  ~LeagueQuery() override {
    // Queued messages run before the flags are opened again, or a late one could still close them
    // for the next test.
    DispatchMessages();
    GetZelvarLeagueData().OpenAll();
  }
  // Runs the whole query as the message loop would.
  void runQuery() {
    // The scene has to live until its messages are handled. The loop is run several times because
    // handling one step can queue the next.
    TLeagueScene scene;
    scene.Start();
    for (int i = 0; i < 4; ++i) DispatchMessages();
  }
  std::vector<THttpTestRequest> apiRequests() {
    std::vector<THttpTestRequest> out;
    // Leaves out the sign-on requests, so only questions to the two servers remain.
    for (const THttpTestRequest& r : service.Requests())
      if (r.Path() != "/sso") out.push_back(r);
    return out;
  }
};

// The text "true" in either case and a JSON true both open a flag. An error status, a body that is
// not the expected JSON and any other word close it. The area answer must sit one level deeper, in
// an object under result, so a plain {"result":"true"} does not open it.
TEST_F(LeagueQuery, TheAnswersSetTheTwoFlags) {
  struct Case {
    THttpTestReply match, area;
    bool matchOpen, areaOpen;
  };
  const std::vector<Case> cases = {
      {{200, R"({"result":"true"})", {}}, {200, R"({"result":{"is-server-start":"true"}})", {}}, true, true},
      {{200, R"({"result":"TRUE"})", {}}, {200, R"({"result":{"is-server-start":true}})", {}}, true, true},
      {{200, R"({"result":"false"})", {}}, {200, R"({"result":{"is-server-start":"TRUE"}})", {}}, false, true},
      {{200, R"({"result":true})", {}}, {200, R"({"result":{"is-server-start":false}})", {}}, true, false},
      {{500, R"({"result":"true"})", {}}, {500, "", {}}, false, false},
      {{200, "<html>true</html>", {}}, {200, "true", {}}, false, false},
      {{200, R"({"result":"yes"})", {}}, {200, R"({"result":"true"})", {}}, false, false},
  };
  for (const Case& c : cases) {
    service.Server().Route("POST", "/api/match", c.match);
    service.Server().Route("POST", "/api/area", c.area);
    // Each flag starts as the opposite of the expected value, so a query that writes nothing fails
    // the case.
    GetZelvarLeagueData().SetMatchOpen(!c.matchOpen);
    GetZelvarLeagueData().SetRegionMatchOpen(!c.areaOpen);
    runQuery();
    EXPECT_EQ(GetZelvarLeagueData().MatchOpen(), c.matchOpen) << c.match.Body;
    EXPECT_EQ(GetZelvarLeagueData().RegionMatchOpen(), c.areaOpen) << c.area.Body;
  }
}

TEST_F(LeagueQuery, TheQueriesCarryTheTokenCookieAndTheLowerCasedName) {
  service.Server().Route("POST", "/api/match", {200, R"({"result":"true"})", {}});
  service.Server().Route("POST", "/api/area", {200, R"({"result":{"is-server-start":"true"}})", {}});
  runQuery();
  const auto api = apiRequests();
  ASSERT_EQ(api.size(), 2u);
  // The UTF-8 form of the name, three bytes for the last character, where the login data has it in
  // GBK.
  const std::string name = "player\xE5\xBC\xA0";
  // The match server is asked first. The two bodies share the id but differ in their method.
  EXPECT_EQ(api[0].Path(), "/api/match");
  EXPECT_EQ(api[0].Body, R"({"id":"server-info","method":"is-server-start","params":[")" + name + R"("]})");
  EXPECT_EQ(api[1].Path(), "/api/area");
  EXPECT_EQ(api[1].Body, R"({"id":"server-info","method":"server-info","params":[")" + name + R"("]})");
  for (const THttpTestRequest& r : api) {
    EXPECT_EQ(r.Header("Cookie"), "pxn-token=" + service.Token());
    EXPECT_EQ(r.Header("Content-Type"), "text/json; charset=UTF-8");
    EXPECT_EQ(r.Header("Accept-Encoding"), "UTF-8");
  }
  EXPECT_TRUE(GetZelvarLeagueData().MatchOpen());
  EXPECT_TRUE(GetZelvarLeagueData().RegionMatchOpen());
}

TEST_F(LeagueQuery, WithoutTheSignOnNoServerIsAsked) {
  service.SetStatus(500);
  // Both flags start open, so a failed sign-on that closed them would show.
  GetZelvarLeagueData().OpenAll();
  runQuery();
  EXPECT_TRUE(apiRequests().empty());
  EXPECT_TRUE(GetZelvarLeagueData().MatchOpen()) << "a failed sign-on leaves the data";
  // Addresses that are not set answer false at once.
  service.SetStatus(200);
  LocalCfg.MatchApiUrl.clear();
  LocalCfg.AreaMatchApiUrl.clear();
  EXPECT_FALSE(IsLeagueServerStart());
  EXPECT_FALSE(IsAreaMatchServerStart());
  EXPECT_TRUE(apiRequests().empty());
  // A service whose token line has no ";" gives no token: no cookie is made up.
  FreeSsoCertificate();
  LocalCfg.MatchApiUrl = service.Url("/api/match");
  // The sign-on itself gets an answer here, but without a token the query gives up before it
  // reaches the match server.
  service.SetToken("");
  EXPECT_FALSE(IsLeagueServerStart());
  EXPECT_TRUE(apiRequests().empty());
}

TEST_F(LeagueQuery, ASilentServerHoldsAStepOnlyForTheTimeOut) {
  DeafPeer silent;
  LocalCfg.MatchApiUrl = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/api/match";
  GetZelvarLeagueData().SetMatchOpen(true);
  // Signing on beforehand keeps that round trip out of the measured time.
  ASSERT_TRUE(EnsureSsoSignOn(LocalCfg.AutoLoginWebURL));
  TLeagueScene scene;
  const auto start = std::chrono::steady_clock::now();
  // The step is called directly and blocks until it has its answer, so the elapsed time is its
  // whole wait. Unlike a failed sign-on, a time-out closes the flag that was open.
  scene.QueryLeague(2);
  const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_FALSE(GetZelvarLeagueData().MatchOpen());
  // The total time-out, with room for a loaded machine; never the connection's own wait.
  EXPECT_GE(held.count(), kWebTotalTimeoutMs - 500);
  // The lower bound shows that the peer was really waited for, the upper one that the wait ends
  // with the time-out.
  EXPECT_LT(held.count(), kWebTotalTimeoutMs + 5000);
}

}  // namespace
