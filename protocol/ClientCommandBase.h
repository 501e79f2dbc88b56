#pragma once
// The outgoing side every command builder shares: a builder forms one message text (flag,
// bracketed name, fields separated by CR) and hands it to its send event. The owning
// document points the event at its link's send and may clear it; without one, whatever a
// builder forms is dropped without a word.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/SystemInfo.h"

// One value of a message: a text as it is, or an integer sent in decimal.
using TCommandValue = std::variant<std::string, int64_t>;
using TCommandValues = std::vector<TCommandValue>;

using TSendEvent = std::function<void(std::string_view text)>;

// Yes/no values go out as "1" and "0" and in no other form.
inline std::string YesNoValue(bool value) { return value ? "1" : "0"; }

// Card numbers in decimal joined with ";", none after the last; empty for no cards.
std::string CardListText(const std::vector<uint8_t>& cards);

class TClientCommandBase {
 public:
  TClientCommandBase() = default;
  virtual ~TClientCommandBase() = default;
  TClientCommandBase(const TClientCommandBase&) = delete;
  TClientCommandBase& operator=(const TClientCommandBase&) = delete;

  TSendEvent OnSend;

  // flag, then values[0] (the bracketed name, or a whole prepared text), then the further
  // values with one CR between two of them and none after the name or the last one.
  void SendValues(const TCommandValues& values, std::string_view flag);
  // The text to OnSend when it is set; otherwise nothing.
  void SendText(std::string_view text);
};

// The machine id of the logons: the volume serial as 8 upper-case hexadecimal digits.
std::string MachineIdText(uint32_t serial);
// The serial is the machine's own (MachineSerial), read when a logon is built. A test
// that needs a known id sets a source; an empty source returns to the machine's serial.
using TMachineSerialSource = std::function<uint32_t()>;
void SetMachineSerialSource(TMachineSerialSource source);
std::string CurrentMachineId();

// The plain logon both links send first: "[ch_Logon]" with user name, password (the logon
// word in this stage), version, game code, machine id and number, behind the flag "0000".
// It also switches the debug log to the user's file-name prefix.
void SendPlainLogon(TClientCommandBase& builder, std::string_view userName, std::string_view password,
                    std::string_view version, std::string_view gameCode, int32_t number);
// A prepared text behind the flag "1111", unchanged: the enciphered logon.
void SendRawText(TClientCommandBase& builder, std::string_view text);
