#pragma once
// The second stage of the logon every link performs: the server's "[sh_Logon_Validate]"
// carries 16 key bytes; they become the session cipher state, and "[ch_Logon]" with the
// password digest goes out enciphered with it behind the flag "1111".
//
// The digest, the key bytes and the session state are secrets: nothing here logs them or
// puts them into an error text, and the copies made on the way are wiped.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/PacketCipher.h"

// The document's password digest (the password routines sit above this layer): true and
// the 32 upper-case hexadecimal digits, or false when the stored password is unusable.
using TPasswordDigestSource = std::function<bool(std::string& digest)>;

struct TEncipheredLogon {
  std::string UserName;
  std::string Version;
  std::string GameCode;
  TPasswordDigestSource PasswordDigest;
  // Called with the session state (already advanced past the logon) before the logon is
  // sent, so the link deciphers the server's first enciphered answer with it. The state
  // is the caller's and must outlive the link's use of it.
  std::function<void(TCipherState& session)> HandStateToLink;
  std::function<void(std::string_view text)> SendRaw;
};

inline constexpr int32_t kLogonNumber = 10;

// The word the plain logon carries where the second stage carries the digest: a value
// agreed with the servers (main and hall alike), never the user's password.
inline constexpr std::string_view kLogonWord = "QUILTWARDENPROX";

// The key list of "[sh_Logon_Validate]" deciphered with the state of the user name. A
// piece that is not a number throws EConvertError whose text names no key byte.
TCipherState SessionCipherState(std::string_view userName, std::string_view keyList);

// The server's side of the same step: the key list of "[sh_Logon_Validate]" that brings a
// client logging on as userName to the session state (what SessionCipherState undoes).
std::string LogonKeyList(std::string_view userName, const TCipherState& session);

// Stage 3: the logon enciphered with the session state (kept in session), the state
// handed to the link, then the logon sent. False (nothing sent, session untouched) when there is no digest; throws
// like SessionCipherState for a bad key list.
bool SendEncipheredLogon(const TEncipheredLogon& logon, std::string_view keyList, TCipherState& session);

