// fuzz-deps: model
// The hand-over block is written by another process; the stored password it carries and
// the date texts of the web services are outside input as well.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Errors.h"
#include "model/UnitPassword.h"
#include "model/UnitSystemFunc.h"
#include "tests/fuzz/FuzzSeeds.h"

std::vector<std::string> FuzzSeeds() {
  TLogonHandOverBlock block;
  block.UserName = "alice";
  block.Password = "0A1B2C3D";
  block.NameCheck = "ABCDEFGHIJ12345";
  block.MainServer = {"main", "10.0.0.7", 6000, 1, 2};
  block.TicketText = "ticket";
  block.TicketNumber = 7;
  THandOverBytes bytes = EncodeHandOverBlock(block);
  return {std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "2024-02-29 23:59:58",
          std::string(kHandOverBlockSize, 'x')};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  THandOverBytes bytes{};
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
  TLogonHandOverBlock block = DecodeHandOverBlock(bytes.data());
  for (const std::string* text : {&block.UserName, &block.Password, &block.NameCheck, &block.MainServer.Name,
                                  &block.MainServer.Host, &block.TicketText})
    if (text->size() > kHandOverTextSlot || text->find('\0') != std::string::npos) std::abort();
  // What was read writes back into the same slots.
  TLogonHandOverBlock again = DecodeHandOverBlock(EncodeHandOverBlock(block).data());
  if (again.UserName.size() > block.UserName.size() || again.MainServer.Port != block.MainServer.Port ||
      again.TicketNumber != block.TicketNumber)
    std::abort();

  std::string digest;
  if (PasswordDigest(false, block.Password, digest) && digest.size() != 32) std::abort();

  std::string_view text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
  try {
    LocalDateTime t = ParseDateTime19(text);
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23) std::abort();
  } catch (const EConvertError&) {
  }
  return 0;
}
