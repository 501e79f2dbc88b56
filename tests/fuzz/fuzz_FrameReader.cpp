// fuzz-deps: net
// What a server sends, cut into frames, deciphered and parsed as the link does it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/DataPackage.h"
#include "net/GameMessageFormat.h"
#include "net/unitIndyComm.h"
#include "platform/DebugOutput.h"
#include "tests/fuzz/FuzzSeeds.h"

// Plays a byte stream into TIncomingFrameReader in equal pieces and hands each completed frame to
// VIndyComm, whose listener parses the text it receives. Reader and link live for the whole input,
// so a frame may span several pieces. A frame whose length prefix disagrees with its size aborts
// the run.
std::vector<std::string> FuzzSeeds() {
  return {"\x05" "000D0000[s_Delay]0011" "1111[sh_Logon]1\r2", "\x01" "0000FFFF", "\x03" "00G0", "\x02" "00040000",
          "\x07" "00061111ab0003111"};
}

namespace {

struct Parser : ICommListener {
  size_t bytes = 0;
  void OnConnected(IAbstractComm&) override {}
  void OnDisconnected(IAbstractComm&) override {}
  void OnError(IAbstractComm&, std::string_view) override {}
  void OnReceive(IAbstractComm&, std::string_view text) override {
    TParsedGameMessage m = ParseGameMessage(text);
    bytes += m.Name.size() + m.Fields.size();
  }
  VObject* GetListenerObject() override { return nullptr; }
};

}  // namespace

// The first byte chooses the piece size the stream arrives in; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool quiet = (SetDebugOutputHook([](std::string_view) {}), true);
  (void)quiet;
  // Gives 1 to 64 bytes: the seed byte 0x05 means pieces of six.
  const size_t piece = data[0] % 64 + 1;
  const char* stream = reinterpret_cast<const char*>(data + 1);
  size -= 1;
  TIncomingFrameReader reader;
  VIndyComm comm;
  Parser parser;
  comm.SetListener(&parser);
  TCipherState state{};
  // An odd stream length runs the link with a cipher state, an even one without.
  comm.SetCipherState(size % 2 ? &state : nullptr);
  std::vector<std::string> frames;
  std::string error;
  for (size_t at = 0; at < size; at += piece) {
    frames.clear();
    // The result is tested only after the loop below, so frames completed before an error are
    // still checked and delivered.
    bool ok = reader.Feed(stream + at, std::min(piece, size - at), frames, error);
    for (std::string& frame : frames) {
      if (frame.size() < 4 || frame.size() > 4 + kMaxFrameLength) std::abort();
      // The prefix leaves out its own four characters: "000D" announces 13, so that frame holds 17
      // bytes.
      if (size_t(ParseFrameLength(std::string_view(frame).substr(0, 4))) + 4 != frame.size()) std::abort();
      comm.DeliverPacket(std::move(frame));
    }
    if (!ok) break;
  }
  return 0;
}
