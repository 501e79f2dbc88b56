// fuzz-deps: model
// Game texts come from share texts other players paste; the recorder reads every server text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/ReplayServer.h"
#include "model/VemmoReplay.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  return {
      "2026-12-19 10:00:00 Received: 003D[sg_QiJu_ID]x{/#13/}1_2_3_4_5_6\r\n"
      "2026-12-19 10:00:01 Received: 003D[sh_Qiju_Join_Self]T{/#13/}rec{/#13/}2{/#13/}1\r\n"
      "2026-12-19 10:00:02 Send    : 0000[cg_Da_Pai]{/#13/}1\r\n"
      "2026-12-19 10:00:03 Received: 003D<sg_Da_Pai>me{/#13/}1",
      "2026-12-19 10:00:00 Received: 003D[sh_UI]me{/#13/}me\r\nx Received: [sg_Win_Balance]",
      "Qi_Ju_ID=1_2_3_4_5_6&Reply_ID=7",
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  ReadSharedReplayArgument({input});

  // Every line of the input as a received text, and once as a sent one.
  TReceivedMsgsEx recorder("/nonexistent/KRTReplay.rpy");
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find("\r\n", start);
    if (end == std::string::npos) end = input.size();
    const std::string text = input.substr(start, end - start);
    recorder.AddLine(text, true);
    recorder.AddLine(text, false);
    start = end + 2;
  }

  TReplayReadFileEx player("/nonexistent/KRTReplay.rpy", nullptr);
  player.Messages() = SplitReplayGameText(input);
  if (player.Messages().size() > size) std::abort();
  player.SetOnMessage([&](const std::string& text) {
    if (text.find(kReplayShownCr) != std::string::npos) std::abort();
  });
  player.SetViewerName("me");
  player.SetLiveLines("003D[sh_UI]me\r1", "003D[sh_Consortia_Info]me", "");
  uint32_t tick = 0xFFFFF000u;
  player.SetTickSource([&] { return tick; });
  player.Play();
  for (int i = 0; i < 64 && player.State() == TReplayState::Playing; ++i) {
    tick += 0x7FFFFFFFu;
    player.PlayTick();
    player.SpeedUp();
  }
  player.Stop(true);
  if (player.State() != TReplayState::Stopped) std::abort();
  // Four-digit years: the time of any line lies between the years 0 and 9999.
  for (const TReplayMsg& msg : player.Messages())
    if (msg.Time < -62167219200LL || msg.Time > 253402300799LL) std::abort();
  return 0;
}
