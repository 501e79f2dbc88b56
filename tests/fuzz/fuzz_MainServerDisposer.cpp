// fuzz-deps: protocol
// Any field lists under every main-server name: a handler either calls its document once
// or raises before it, and the dispatcher's error handling keeps the run going.
#include <cstdint>
#include <memory>
#include <string>

#include "net/Dispatcher.h"
#include "platform/MessageLoop.h"
#include "protocol/ClientLogon.h"
#include "protocol/MainServerDisposer.h"
#include "tests/fuzz/FuzzMessages.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

constexpr const char* kNames[] = {"[sh_Logon]", "[s_Error]", "[sh_Player_Info]", "[sh_Friend_List]",
                                  "[sh_BadMan_List]", "[sh_Manager_List]", "[sh_SI]", "[sh_Server_Finish]",
                                  "[s_Start]", "[sh_Logon_Validate]", "[sh_Player_Region]",
                                  "[sh_ServerTransferIP]", "[sh_Consortia_Info]", "[s_Associator_Info]",
                                  "[s_BankMoney]", "[sh_disable_vm]", "[s_RealName_Error]", "[s_BindEmail]"};

// Counts the calls; the key list goes on to the logon's own parsing as a document's would.
struct Doc : IServerDisposerDoc {
  int calls = 0;
  void ShowMessage(std::string_view, int32_t) override { ++calls; }
  void ServerFinish() override { ++calls; }
  void LogonResult(std::string_view, int32_t, int32_t, std::string_view) override { ++calls; }
  void PlayerInfo(const TtagUser&) override { ++calls; }
  void FriendList(const TStringArray&) override { ++calls; }
  void BadManList(const TStringArray&) override { ++calls; }
  void ManagerList(const TStringArray&) override { ++calls; }
  void ServerInfo(const TServerInfo&) override { ++calls; }
  void Start(std::string_view, std::string_view, std::string_view) override { ++calls; }
  void LogonValidate(std::string_view, std::string_view keyList) override {
    ++calls;
    SessionCipherState("user", keyList);
  }
  void PlayerRegion(std::string_view, std::string_view) override { ++calls; }
  void ServerTransferIP(std::string_view, std::string_view, int32_t, int32_t) override { ++calls; }
  void AssociatorInfo(std::string_view, bool) override { ++calls; }
  void ConsortiaInfo(std::string_view, int32_t, int64_t, std::string_view) override { ++calls; }
  void BankMoney(std::string_view) override { ++calls; }
  void DisableFlag(std::string_view, bool) override { ++calls; }
  void RealNameError(std::string_view, std::string_view) override { ++calls; }
  void BindEmail(std::string_view, std::string_view) override { ++calls; }
};

}  // namespace

// Each line: one byte choosing the name, then the fields separated by "|".
std::vector<std::string> FuzzSeeds() {
  return {
      std::string(1, '\x00') + "0|bob|1|2|hi\n" + std::string(1, '\x06') + "N|h|80|1|2|3|4|5",
      std::string(1, '\x09') + "t|1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n" + std::string(1, '\x02') +
          "bob|100|1|1|2|3|4|5|6|7|8|3;5|21|Nord",
      std::string(1, '\x0C') + "bob|G|3|99999999999\n" + std::string(1, '\x0F') + "bob|1\n\x01",
      std::string(1, '\x0B') + "n|h|x|1\n\x07\n\x11" "a",
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder("fuzz-mainserver-");
  std::string_view in(reinterpret_cast<const char*>(data), size);
  TDispatcher dispatcher;
  Doc doc;
  auto disposer = CreateDisposer<TMainServerDisposer>(dispatcher, doc);
  int messages = 0;
  while (!in.empty()) {
    const std::string_view line = TakeFuzzLine(in);
    if (line.empty()) continue;
    const std::string text = FuzzMessageText(line, kNames);
    int before = doc.calls;
    dispatcher.AddMessage(text);
    DispatchMessages();
    ++messages;
    // One message, at most one call of the document.
    if (doc.calls - before > 1 || dispatcher.Count() != 0) __builtin_trap();
  }
  if (doc.calls > messages) __builtin_trap();
  return 0;
}
