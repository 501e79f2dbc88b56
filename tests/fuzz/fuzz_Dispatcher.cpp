// fuzz-deps: protocol
// Server messages of any shape, with any order of lock operations, reach the dispatcher
// and the shared field parsers: nothing may crash, and once every lock is released each
// queued message is handled or dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "net/Dispatcher.h"
#include "platform/MessageLoop.h"
#include "protocol/BusinessHelperInterface.h"
#include "protocol/MatchProto.h"
#include "protocol/ProtoDataContain.h"
#include "tests/fuzz/FuzzMessages.h"
#include "tests/fuzz/FuzzScratchFolder.h"
#include "tests/fuzz/FuzzSeeds.h"

// Each input is a small script: a line's first letter takes or releases a lock, adds a barrier or
// drains the queue, and a line with no such letter is queued as a message. FuzzDisposer passes
// message fields to the shared parsers, while the business disposer has Handler as its listener.
// After the script the four lock counts are brought back to zero and the queue is drained by
// repeated requests; a message or barrier still left then traps. Both disposers are destroyed
// before the dispatcher they were created on.
std::vector<std::string> FuzzSeeds() {
  return {
      "0000[sh_UI]bob\r100\r1\r1\r2\r3\r4\r5\r6\r7\r8\r3;5\r21\rNord\n0000[s_Delay]\nD",
      "g\n0000[sh_Chat]hi\n0000[s_Delay]\nB[sh_Chat]\n0000[sh_Chat]x\nG\nD",
      "s\n0000[s_Match_State]1\r2\n0000[sh_DI]t\r1\r0\r3\r0\nS\nL\nU\nU\nD",
      "no name\n0000[s_Error]\n0000[sh_UI]short\r1\nt\n0000[s_Pet_Feed]\nT",
  };
}

namespace {

class FuzzDisposer : public TDisposerBase {
 public:
  using TDisposerBase::TDisposerBase;

 protected:
  // The handlers index fields without looking at the count and drop the results, so the parsers
  // themselves must cope with short lists. The seed "[sh_UI]short\r1", for instance, brings
  // ParseUser only two fields.
  void RegisterHandlers() override {
    Register("[sh_UI]", [](const TMsgFields& f, uint32_t) { ParseUser(f); });
    Register("[s_Error]", [](const TMsgFields& f, uint32_t) { JoinFieldsOrError(f); });
    Register("[sh_DI]", [](const TMsgFields& f, uint32_t) {
      FieldAt(f, 0);
      FieldFlagAsNumber(f, 1);
      FieldFlagAsNumber(f, 2);
      FieldToInt32(f, 3);
      FieldToInt64(f, 4);
    });
    Register("[sh_Chat]", [](const TMsgFields& f, uint32_t) { FieldsFrom(f, 1); });
    RegisterLockPass("[s_Delay]", [](const TMsgFields& f, uint32_t) { JoinFields(f, 1); });
    RegisterSecondLock("[s_Pet_Feed]", [](const TMsgFields& f, uint32_t) { FieldFlagAsText(f, 0); });
    Register("[sh_Player_Info]", [](const TMsgFields& f, uint32_t) { ParseIntList(FieldAt(f, 0)); });
  }
};

struct Handler : IBusinessHandlerInterface {
  bool HandleBusiness(std::string_view name) override {
    std::string kind;
    GetBusinessKind(name, kind);
    // The parity of the name's length decides the answer, so both outcomes occur and the same
    // input repeats exactly.
    return name.size() % 2 == 0;
  }
} handler;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFuzzScratchFolder("fuzz-dispatch-");
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto dispatcher = std::make_unique<TDispatcher>();
  dispatcher->AddThirdLockName("[s_Third]");
  auto disposer = CreateDisposer<FuzzDisposer>(*dispatcher);
  auto business = CreateDisposer<TBusinessDisposeDoc>(*dispatcher, GetMatchBusinessNames, &handler);

  while (!in.empty()) {
    const std::string_view line = TakeFuzzLine(in);
    // front() is undefined on an empty view, so an empty line becomes '\0' and is queued as an
    // empty message.
    switch (line.empty() ? '\0' : line.front()) {
      case 'L': dispatcher->Lock(); break;
      case 'U': dispatcher->Unlock(); break;
      case 'g': dispatcher->GenericLock(); break;
      case 'G': dispatcher->GenericUnlock(); break;
      case 's': dispatcher->SecondLock(); break;
      case 'S': dispatcher->SecondUnlock(); break;
      case 't': dispatcher->ThirdLock(); break;
      case 'T': dispatcher->ThirdUnlock(); break;
      case 'B': dispatcher->AddBarrier(line.substr(1)); break;
      case 'D': DispatchMessages(); break;
      default: dispatcher->AddMessage(line); break;
    }
  }

  while (dispatcher->BusyCount() > 0) dispatcher->Unlock();
  while (dispatcher->GenericCount() > 0) dispatcher->GenericUnlock();
  while (dispatcher->SecondCount() > 0) dispatcher->SecondUnlock();
  while (dispatcher->ThirdCount() > 0) dispatcher->ThirdUnlock();
  // Each drain hands out at least the head: a raising handler ends a drain, not the queue.
  for (int left = dispatcher->Count(); left >= 0 && dispatcher->Count() > 0; --left) {
    // The lock pair requests another drain, which DispatchMessages runs. With three messages
    // queued, left goes from 3 to 0, at most four passes.
    dispatcher->Lock();
    dispatcher->Unlock();
    DispatchMessages();
  }
  if (dispatcher->Count() != 0 || dispatcher->QueuedBarriers() != 0) __builtin_trap();
  business.reset();
  disposer.reset();
  dispatcher.reset();
  // Runs what is still posted now that the dispatcher is gone, so a late delivery shows up in this
  // input and not in the next.
  DispatchMessages();
  GetProtoDataContain().Clear();
  return 0;
}
