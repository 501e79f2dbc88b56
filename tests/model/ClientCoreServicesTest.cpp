#include "model/ClientCoreServices.h"

#include <gtest/gtest.h>

#include "foundation/IntervalTimer.h"
#include "foundation/LocalCfg.h"
#include "model/ClientGlobals.h"
#include "model/ReplayServer.h"
#include "model/SoundCfg.h"
#include "net/ExceptionReport.h"
#include "net/ProcessCtrl.h"
#include "platform/PlatformWindow.h"
#include "protocol/ClientCommandBase.h"
#include "protocol/DisposerBase.h"
#include "sprites/y_Impl.h"
#include "tests/model/SoundTestKit.h"

namespace {

class ClientCoreServicesTest : public SoundTest {
 protected:
  ~ClientCoreServicesTest() override {
    RemoveClientCoreServices();
    LocalCfg.IsWriteReplayFile = false;
  }

  // Every seam start-up is responsible for, as the lower layers report it.
  struct Seams {
    bool boxes, overlays, regionRule, timers, crash, shortCuts, soundConfig, replayServer;
    bool operator==(const Seams&) const = default;
  };
  static Seams seams() {
    return {ProcessMessageBoxesInstalled(), HostOverlayMakersInstalled(), RegionFolderRuleInstalled(),
            HasIntervalTimerFactory(),
            CrashHandlerInstalled(),        HasKeyDownPreview(),         SoundConfig().Settings != nullptr,
            ReplayServer() != nullptr};
  }
};

TEST_F(ClientCoreServicesTest, AfterStartUpEverySeamIsSetAndShutDownClearsThemAll) {
  WriteFile("SoundCfg.vol", "[general]\r\nSound=Sound\\\r\nVictory=win\r\n");
  WriteFile("RegionCfg.vol", "21=21\\\r\n*=00\\\r\n");
  LocalCfg.IsWriteReplayFile = true;
  const Seams none{false, false, false, false, false, false, false, false};
  const Seams all{true, true, true, true, true, true, true, true};
  ASSERT_EQ(seams(), none);

  InstallClientCoreServices({});
  EXPECT_EQ(seams(), all);
  // The sound manager now has its configuration: a real run plays sounds.
  EXPECT_EQ(ReadSoundKey("Victory"), "win");
  // The documents' timers come from the window timer.
  EXPECT_NE(CreateIntervalTimer(), nullptr);
  // The machine id needs no seam: without a test's source it is the machine's own.
  EXPECT_EQ(CurrentMachineId(), MachineIdText(MachineSerial()));

  RemoveClientCoreServices();
  EXPECT_EQ(seams(), none);
}

TEST_F(ClientCoreServicesTest, NoReplayServerWhileReplaysAreNotWritten) {
  LocalCfg.IsWriteReplayFile = false;
  InstallClientCoreServices({});
  EXPECT_EQ(ReplayServer(), nullptr);
  EXPECT_TRUE(CrashHandlerInstalled());
}

}  // namespace
