#include "protocol/ClientLogon.h"

#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "platform/Secrets.h"
#include "protocol/ClientCommandBase.h"

namespace {

// Clears on every way out, an exception included.
struct WipeOnExit {
  std::string& text;
  ~WipeOnExit() { WipeSecret(text); }
};

}  // namespace

TCipherState SessionCipherState(std::string_view userName, std::string_view keyList) {
  TCipherState keyBytes;
  try {
    keyBytes = CipherKeyFromList(keyList);
  } catch (const EConvertError&) {
    // The conversion error quotes the piece; the key material must not reach a log.
    throw EConvertError("the logon key list is not a list of numbers");
  }
  TCipherState userState = CipherKeyFromString(userName);
  DecipherBuffer(keyBytes.data(), keyBytes.data(), keyBytes.size(), userState);
  WipeBytes(userState.data(), userState.size());
  return keyBytes;
}

std::string LogonKeyList(std::string_view userName, const TCipherState& session) {
  TCipherState userState = CipherKeyFromString(userName);
  TCipherState wire = session;
  EncipherBuffer(wire.data(), wire.data(), wire.size(), userState);
  WipeBytes(userState.data(), userState.size());
  std::string list;
  for (uint8_t b : wire) list += (list.empty() ? "" : ",") + std::to_string(b);
  WipeBytes(wire.data(), wire.size());
  return list;
}

bool SendEncipheredLogon(const TEncipheredLogon& logon, std::string_view keyList, TCipherState& session) {
  std::string digest;
  WipeOnExit digestGuard{digest};
  if (!logon.PasswordDigest || !logon.PasswordDigest(digest)) {
    WriteErrorLogLine("Logon", "no password digest for the enciphered logon");
    return false;
  }
  TCipherState state = SessionCipherState(logon.UserName, keyList);

  // Built by hand so no further copy of the digest is left behind.
  std::string body = "[ch_Logon]";
  WipeOnExit bodyGuard{body};
  body.reserve(body.size() + logon.UserName.size() + digest.size() + logon.Version.size() + logon.GameCode.size() + 32);
  body += logon.UserName;
  for (std::string_view field : {std::string_view(digest), std::string_view(logon.Version),
                                 std::string_view(logon.GameCode)}) {
    body += kFieldSeparator;
    body += field;
  }
  body += kFieldSeparator;
  body += CurrentMachineId();
  body += kFieldSeparator;
  body += std::to_string(kLogonNumber);

  // The logon is the first text enciphered with the session state; the link then carries
  // the state on for what the server answers.
  session = state;
  WipeBytes(state.data(), state.size());
  EncipherBuffer(body.data(), body.data(), body.size(), session);
  if (logon.HandStateToLink) logon.HandStateToLink(session);
  if (logon.SendRaw) logon.SendRaw(body);
  return true;
}
