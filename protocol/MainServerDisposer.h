#pragma once
// The incoming side of the main-server link: each message the main server sends is read
// and handed to the main-server document through IServerDisposerDoc.

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/DisposerBase.h"

class IServerDisposerDoc {
 public:
  virtual void ShowMessage(std::string_view text, int32_t kind) = 0;
  virtual void ServerFinish() = 0;
  virtual void LogonResult(std::string_view userName, int32_t value1, int32_t value2, std::string_view text) = 0;
  virtual void PlayerInfo(const TtagUser& user) = 0;
  virtual void FriendList(const TStringArray& names) = 0;
  virtual void BadManList(const TStringArray& names) = 0;
  virtual void ManagerList(const TStringArray& names) = 0;
  virtual void ServerInfo(const TServerInfo& info) = 0;
  virtual void Start(std::string_view text0, std::string_view text1, std::string_view text2) = 0;
  // keyList is the secret key material of the logon: never logged or shown.
  virtual void LogonValidate(std::string_view text0, std::string_view keyList) = 0;
  virtual void PlayerRegion(std::string_view regionCode, std::string_view regionText) = 0;
  virtual void ServerTransferIP(std::string_view name, std::string_view host, int32_t port, int32_t value) = 0;
  virtual void AssociatorInfo(std::string_view userName, bool isAssociator) = 0;
  virtual void ConsortiaInfo(std::string_view consortiaName, int32_t grade, int64_t value,
                             std::string_view userName) = 0;
  virtual void BankMoney(std::string_view text) = 0;
  virtual void DisableFlag(std::string_view userName, bool disabled) = 0;
  virtual void RealNameError(std::string_view text0, std::string_view text1) = 0;
  virtual void BindEmail(std::string_view text0, std::string_view text1) = 0;

 protected:
  ~IServerDisposerDoc() = default;
};

// The game server of "[sh_SI]"; a short or non-numeric message throws.
TServerInfo ParseServerInfo(const TMsgFields& fields);

class TMainServerDisposer : public TDisposerBase {
 public:
  // Made through CreateDisposer; doc is borrowed and must outlive the disposer.
  TMainServerDisposer(IMsgRegister& dispatcher, IServerDisposerDoc& doc) : TDisposerBase(dispatcher), doc_(doc) {}

 protected:
  void RegisterHandlers() override;

 private:
  IServerDisposerDoc& doc_;
};
