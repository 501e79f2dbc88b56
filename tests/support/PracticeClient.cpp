/*
 * Joins a link, a logon builder and a disposer into a client that tests can drive. Connecting
 * sends the first logon. The server's validation request then reaches LogonValidate, through the
 * dispatcher and disposer on a main-server link or straight from OnReceive on a hall link, and the
 * enciphered logon follows.
 */
#include "tests/support/PracticeClient.h"

#include "net/GameMessageFormat.h"
#include "protocol/ClientLogon.h"

TPracticeClient::TPracticeClient(TKind kind, std::string userName, uint16_t port)
    : UserName(std::move(userName)), kind_(kind) {
  TCommLinkInfo info;
  info.Host = "127.0.0.1";
  info.Port = port;
  link = std::make_unique<VCommManager>(info);
  link->SetListener(this);
  command_.OnSend = [this](std::string_view text) { link->Send(text); };
  if (kind_ == TKind::MainServer) disposer_ = CreateDisposer<TMainServerDisposer>(dispatcher_, *this);
}

TPracticeClient::~TPracticeClient() {
  // Detached first, so that disconnecting cannot call back into an object being destroyed.
  link->SetListener(nullptr);
  link->Disconnect();
}

void TPracticeClient::OnConnected(IAbstractComm&) {
  Connected = true;
  command_.Logon(UserName, "QUILTWARDENPROX", "1.26", "KRT", kLogonNumber);
}

void TPracticeClient::OnReceive(IAbstractComm&, std::string_view text) {
  // Drops the four length digits; the min gives an empty view for a shorter text, where substr
  // would throw.
  const std::string_view flagged = text.substr(std::min(text.size(), size_t{4}));
  if (kind_ == TKind::MainServer) {
    Received.emplace_back(flagged);
    // The dispatcher gets the whole text, length digits included.
    dispatcher_.AddMessage(text);
  } else {
    const TParsedGameMessage message = ParseGameMessage(flagged);
    // Answered without being kept or passed to OnText; with fewer than two fields it is kept like
    // other texts.
    if (message.Name == "[sh_Logon_Validate]" && message.Fields.size() >= 2) {
      LogonValidate(message.Fields[0], message.Fields[1]);
      return;
    }
    Received.emplace_back(flagged);
  }
  if (OnText) OnText(Received.back());
}

void TPracticeClient::ServerInfo(const TServerInfo& info) {
  Servers.push_back(info);
  Calls.push_back("ServerInfo " + info.Name + "|" + info.Host + "|" + std::to_string(info.Port));
}

void TPracticeClient::LogonValidate(std::string_view, std::string_view keyList) {
  TEncipheredLogon logon{UserName, "1.26", "KRT",
                         [this](std::string& digest) {
                           digest = Digest;
                           return true;
                         },
                         [this](TCipherState& state) { link->SetCipherKey(&state); },
                         [this](std::string_view text) { command_.SendRaw(text); }};
  // session_ is a member, so the cipher state lasts beyond this call.
  LogonSent = SendEncipheredLogon(logon, keyList, session_);
}
