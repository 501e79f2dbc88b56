#pragma once
// The client's side of a server link, made of the client's own parts: the link
// (VCommManager), the logon builders with the enciphered second stage, and on a main-server
// link the main-server disposer, whose document calls are recorded here. Every text the
// link delivers is kept in order, so tests compare what a peer sent with what arrived.
// Runs on the GUI thread's queue: pump it (PumpUntil) to let the link's events in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/unitInter.h"
#include "net/Dispatcher.h"
#include "net/UnitCommInter.h"
#include "net/UnitCommManager.h"
#include "protocol/MainServerCommand.h"
#include "protocol/MainServerDisposer.h"

class TPracticeClient : public VMsgObject, public ICommListener, public IServerDisposerDoc {
 public:
  enum class TKind { MainServer, Hall };
  TPracticeClient(TKind kind, std::string userName, uint16_t port);
  ~TPracticeClient() override;

  void Connect() { link->Connect(); }
  void Disconnect() { link->Disconnect(); }
  // A plain text (flag and text) to the server through the link.
  void Send(std::string_view flagAndText) { link->Send(flagAndText); }

  // Received texts, flag first (the length digits taken off); on a hall link the ones after
  // "[sh_Logon_Validate]".
  std::vector<std::string> Received;
  // The document's calls: "LogonResult <user>", "PlayerInfo <user>", "ServerInfo <name>|<host>|<port>",
  // "ServerFinish".
  std::vector<std::string> Calls;
  std::vector<TServerInfo> Servers;
  std::vector<std::string> Errors;
  bool Connected = false;
  bool Disconnected = false;
  bool LogonSent = false;  // the enciphered logon went out
  // Called with each received text after it is kept.
  std::function<void(std::string_view text)> OnText;

  // ICommListener
  void OnConnected(IAbstractComm&) override;
  void OnDisconnected(IAbstractComm&) override { Disconnected = true; }
  void OnError(IAbstractComm&, std::string_view text) override { Errors.emplace_back(text); }
  void OnReceive(IAbstractComm&, std::string_view text) override;
  VObject* GetListenerObject() override { return this; }

  // IServerDisposerDoc
  void ShowMessage(std::string_view text, int32_t) override { Calls.push_back("ShowMessage " + std::string(text)); }
  void ServerFinish() override { Calls.emplace_back("ServerFinish"); }
  void LogonResult(std::string_view userName, int32_t, int32_t, std::string_view) override {
    Calls.push_back("LogonResult " + std::string(userName));
  }
  void PlayerInfo(const TtagUser& user) override { Calls.push_back("PlayerInfo " + user.Name); }
  void FriendList(const TStringArray&) override {}
  void BadManList(const TStringArray&) override {}
  void ManagerList(const TStringArray&) override {}
  void ServerInfo(const TServerInfo& info) override;
  void Start(std::string_view, std::string_view, std::string_view) override {}
  void LogonValidate(std::string_view text0, std::string_view keyList) override;
  void PlayerRegion(std::string_view, std::string_view) override {}
  void ServerTransferIP(std::string_view, std::string_view, int32_t, int32_t) override {}
  void AssociatorInfo(std::string_view, bool) override {}
  void ConsortiaInfo(std::string_view, int32_t, int64_t, std::string_view) override {}
  void BankMoney(std::string_view) override {}
  void DisableFlag(std::string_view, bool) override {}
  void RealNameError(std::string_view, std::string_view) override {}
  void BindEmail(std::string_view, std::string_view) override {}

  const std::string UserName;
  // The digest the client's password routines would give (32 upper-case hex digits).
  std::string Digest = "9F86D081884C7D659A2FEAA0C55AD015";

 private:
  TKind kind_;
  TDispatcher dispatcher_;
  std::unique_ptr<VCommManager> link;
  TMainServerCommand command_;
  std::unique_ptr<TMainServerDisposer> disposer_;
  TCipherState session_{};
};
