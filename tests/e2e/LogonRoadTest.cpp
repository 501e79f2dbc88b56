#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/LocalCfg.h"
#include "shell/MainServerDoc.h"
#include "graphics/Y_PixelsBuf.h"
#include "sprites/SurfaceList.h"
#include "sprites/graphicFactoryInter.h"
#include "sprites/xmlCreateFactory.h"
#include "tests/e2e/E2eDriver.h"
#include "tests/support/LogFolder.h"
#include "tests/support/PracticeClient.h"

namespace {

bool holds(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The road as far as the client goes today: start-up reads the settings the practice
// server wrote, the main-server link logs on and lists the halls, the hall link logs on and
// the hall's start finishes. Until the start-up code and the scenes exist, the scene is
// read off the client's links.
TEST(Road, StartUpLogsOnListsTheHallsAndEntersOne) {
  TLogFolder logs;
  TE2eDriver driver;
  ASSERT_EQ(LocalCfg.HostAddress, "127.0.0.1");
  ASSERT_EQ(LocalCfg.HostPort, driver.Server().MainPort());
  // Nothing waits on the network: the pages are the practice server's, on this machine.
  EXPECT_EQ(LocalCfg.HostSeverURL.rfind("http://127.0.0.1:", 0), 0u) << LocalCfg.HostSeverURL;

  TPracticeClient main(TPracticeClient::TKind::MainServer, "e2e", static_cast<uint16_t>(LocalCfg.HostPort));
  std::unique_ptr<TPracticeClient> hall;
  driver.SetSceneProbe([&]() -> std::string {
    if (hall && holds(hall->Received, "1111[sh_Init_Finish]")) return "hall";
    if (holds(main.Calls, "ServerFinish")) return "server list";
    if (main.Connected) return "login";
    return "";
  });
  main.Connect();
  ASSERT_TRUE(driver.WaitForSend("[ch_Logon]", "main"));
  ASSERT_TRUE(driver.WaitForScene("server list"));
  EXPECT_TRUE(main.LogonSent);
  ASSERT_EQ(main.Servers.size(), driver.Server().Halls().size());
  EXPECT_EQ(main.Servers[0].Host, "127.0.0.1");

  hall = std::make_unique<TPracticeClient>(TPracticeClient::TKind::Hall, "e2e",
                                           static_cast<uint16_t>(main.Servers[0].Port));
  hall->Connect();
  ASSERT_TRUE(driver.WaitForSend("[ch_Logon]", "hall"));
  ASSERT_TRUE(driver.WaitForScene("hall"));
  // Both links sent the plain and then the enciphered logon, and the digest stayed masked.
  const std::vector<std::string> sent = driver.Sent();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.find("1111[ch_Logon]") != std::string::npos; }), 2);
  for (const std::string& line : sent) EXPECT_EQ(line.find(main.Digest), std::string::npos) << line;
}

// The shell's own main-server document against the practice server, as the login scene
// makes it from the settings start-up read.
TEST(Road, TheShellsMainServerDocumentLogsOnAndGathersTheHalls) {
  TLogFolder logs;
  TE2eDriver driver({{{"North", 5, 100, 20}, {"South", 50, 200, 10}}, {}});
  TServerInfo mainServer;
  mainServer.Host = LocalCfg.HostAddress;
  mainServer.Port = LocalCfg.HostPort;
  TMainServerDoc doc("e2e", "secret", "1.26", "KRT", mainServer, TAutoTransferServerInfo{}, true);
  std::optional<TtagMainServerData> finished;
  std::string error;
  doc.SetOnFinish([&](TMainServerDoc&, const TtagMainServerData& data) { finished = data; });
  doc.SetOnError([&](TMainServerDoc&, std::string_view text) { error = text; });
  doc.Connect();
  ASSERT_TRUE(driver.WaitForSend("[ch_Logon]", "main"));
  ASSERT_TRUE(driver.WaitFor("the main server's finish", [&] { return finished.has_value() || !error.empty(); }));
  ASSERT_EQ(error, "");
  EXPECT_EQ(finished->OwnUser.Name, "e2e");
  ASSERT_EQ(finished->Servers.size(), 2u);
  EXPECT_EQ(finished->Servers[1].Name, "South");
  EXPECT_EQ(finished->Servers[1].Host, "127.0.0.1");
  EXPECT_EQ(finished->Servers[1].Port, driver.Server().HallPort(1));
}

TEST(Road, AHallScriptDrivesTheHallLink) {
  TLogFolder logs;
  TE2eDriver driver({{}, "2026-12-19 03:04:05 Received:0000[sh_Room_List]001\r\n"
                         "2026-12-19 03:04:05 Send    : 0000[c_Join]{name}\r*\r\n"
                         "2026-12-19 03:04:05 Received:0000[sh_Init_Finish]\r\n"});
  TPracticeClient hall(TPracticeClient::TKind::Hall, "e2e", driver.Server().HallPort(0));
  hall.OnText = [&](std::string_view text) {
    if (text == "0000[sh_Room_List]001") hall.Send("0000[c_Join]e2e\r001");
  };
  hall.Connect();
  ASSERT_TRUE(driver.WaitForSend("[c_Join]", "hall"));
  ASSERT_TRUE(driver.WaitFor("the hall's start", [&] { return holds(hall.Received, "0000[sh_Init_Finish]"); }));
  const auto outcome = driver.Server().WaitForScript(5000);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->Passed) << outcome->Failure;
}

TEST(Road, ScreenshotsAreThePixelsOfTheSurface) {
  TE2eDriver driver;
  VSurfaceList surfaces(GraphicFactory(), true);
  VBitmapClipList clips(GraphicFactory());
  VXmlFactory::CreateLists(surfaces, clips)->LoadFromFile("Server.xml");
  TPixelsBuf pixels;
  surfaces.GetSurface("ServerBackGround", 1, 1, true)->GetCanvas().GetPixelsBuf(pixels);
  const auto path = TE2eDriver::Screenshot("kit-ServerBackGround", pixels);
  TBmpSurface back;
  back.LoadFromFile(path.string(), true);
  ASSERT_EQ(back.GetWidth(), 1024);
  ASSERT_EQ(back.GetHeight(), 768);
  for (int32_t y : {0, 383, 767})
    for (int32_t x : {0, 512, 1023}) EXPECT_EQ(back.GetPixel(x, y), PixelsBufGetPixel(pixels, x, y)) << x << "," << y;
}

}  // namespace
