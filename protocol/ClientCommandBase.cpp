/*
 * Turns a list of values into one message text and passes it to the builder's send event. Both
 * logon functions go through SendValues, which formats the text, and SendText, which delivers it.
 * The machine id in the plain logon comes from one process-wide serial source that
 * SetMachineSerialSource replaces.
 */
#include "protocol/ClientCommandBase.h"

#include <charconv>

#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"

namespace {

void appendDecimal(std::string& out, int64_t value) {
  // The longest int64_t takes 20 characters with its sign, so to_chars has room for every value
  // and ec is not read.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

TMachineSerialSource& serialSource() {
  static TMachineSerialSource source;
  return source;
}

}  // namespace

std::string CardListText(const std::vector<uint8_t>& cards) {
  std::string text;
  for (size_t i = 0; i < cards.size(); ++i) {
    if (i > 0) text += kSubFieldSeparator;
    appendDecimal(text, cards[i]);
  }
  return text;
}

void TClientCommandBase::SendValues(const TCommandValues& values, std::string_view flag) {
  std::string text(flag);
  for (size_t i = 0; i < values.size(); ++i) {
    // The test is 1, not 0, because the first value directly follows the bracketed name: {"[x]",
    // 5, 7} becomes the flag, "[x]5", CR, "7".
    if (i > 1) text += kFieldSeparator;
    if (const std::string* s = std::get_if<std::string>(&values[i])) text += *s;
    else appendDecimal(text, std::get<int64_t>(values[i]));
  }
  SendText(text);
}

void TClientCommandBase::SendText(std::string_view text) {
  if (OnSend) OnSend(text);
}

std::string MachineIdText(uint32_t serial) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // Fills from the right, lowest four bits first; 0x1A2B gives "00001A2B".
  for (int i = 7; i >= 0; --i, serial >>= 4) text[static_cast<size_t>(i)] = kHex[serial & 0xF];
  return text;
}

void SetMachineSerialSource(TMachineSerialSource source) { serialSource() = std::move(source); }

std::string CurrentMachineId() {
  const TMachineSerialSource& source = serialSource();
  return MachineIdText(source ? source() : MachineSerial());
}

void SendPlainLogon(TClientCommandBase& builder, std::string_view userName, std::string_view password,
                    std::string_view version, std::string_view gameCode, int32_t number) {
  SetDebugLogPrefix(userName);
  builder.SendValues({std::string("[ch_Logon]"), std::string(userName), std::string(password), std::string(version),
                      std::string(gameCode), CurrentMachineId(), int64_t{number}},
                     kPlainFlag);
}

void SendRawText(TClientCommandBase& builder, std::string_view text) {
  builder.SendValues({std::string(text)}, kCipherFlag);
}
