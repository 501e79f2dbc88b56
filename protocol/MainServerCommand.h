#pragma once
// The builders of the main-server link: the two logon messages.

#include <cstdint>
#include <string_view>

#include "protocol/ClientCommandBase.h"

class TMainServerCommand : public TClientCommandBase {
 public:
  // The plain logon (flag "0000"); password is the logon word in this stage.
  void Logon(std::string_view userName, std::string_view password, std::string_view version,
             std::string_view gameCode, int32_t number) {
    SendPlainLogon(*this, userName, password, version, gameCode, number);
  }
  // The enciphered logon, behind the flag "1111", unchanged.
  void SendRaw(std::string_view text) { SendRawText(*this, text); }
};
