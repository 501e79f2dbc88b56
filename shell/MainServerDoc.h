#pragma once
// One logon at the platform's main server: the link, its dispatcher, builder and disposer;
// the plain logon, then the enciphered one; everything the server sends gathered into one
// TtagMainServerData, handed to the owner when the server says it has finished. The
// server may send the client on to other main servers first.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/Dispatcher.h"
#include "net/PacketCipher.h"
#include "net/ProcessCtrl.h"
#include "net/UnitCommManager.h"
#include "protocol/MainServerCommand.h"
#include "protocol/MainServerDisposer.h"
#include "protocol/ServerRecords.h"

using TAutoTransferServarArray = std::vector<TAutoTransferServerInfo>;

// A document follows at most this many transfers; the next one is reported as an error.
inline constexpr size_t kMaxServerTransfers = 16;

// " 不能连接到主服务器！ " (GBK), blanks included.
std::string CannotConnectMainServerText();

class TMainServerDoc : public TProcessCtrl, public ICommListener, public IServerDisposerDoc {
 public:
  using TServerFinishEvent = std::function<void(TMainServerDoc& sender, const TtagMainServerData& data)>;
  using TErrorEvent = std::function<void(TMainServerDoc& sender, std::string_view text)>;

  // Reads the proxy settings (throws what ReadProxyConfig throws) and makes the link to
  // the transfer host when one is given, else to the main server; nothing connects yet.
  TMainServerDoc(std::string_view userName, std::string_view password, std::string_view clientVersion,
                 std::string_view gameCode, const TServerInfo& mainServer, const TAutoTransferServerInfo& transfer,
                 bool passwordIsPlain);
  // Frees builder, disposer, dispatcher, then the link; a failure on the way is swallowed.
  ~TMainServerDoc() override;

  using TProcessCtrl::SetOnFinish;
  void SetOnFinish(TServerFinishEvent onFinish) { onServerFinish_ = std::move(onFinish); }
  void SetOnError(TErrorEvent onError) { onError_ = std::move(onError); }
  void ClearCallbacks();

  // Reads the proxy settings again (for later transfers), then connects.
  void Connect();
  void Start() override {}
  // The text to the error callback when one is set, else the modal box.
  int DefaultMessageBox(std::string_view text, int code) override;

  // ICommListener
  void OnConnected(IAbstractComm& comm) override;
  void OnDisconnected(IAbstractComm& comm) override;
  void OnError(IAbstractComm& comm, std::string_view text) override;
  void OnReceive(IAbstractComm& comm, std::string_view text) override;
  VObject* GetListenerObject() override { return this; }

  // IServerDisposerDoc
  void ShowMessage(std::string_view text, int32_t kind) override;
  void ServerFinish() override;
  void LogonResult(std::string_view userName, int32_t value1, int32_t value2, std::string_view text) override;
  void PlayerInfo(const TtagUser& user) override;
  void FriendList(const TStringArray& names) override;
  void BadManList(const TStringArray& names) override;
  void ManagerList(const TStringArray& names) override;
  void ServerInfo(const TServerInfo& info) override;
  void Start(std::string_view text0, std::string_view text1, std::string_view text2) override;
  void LogonValidate(std::string_view text0, std::string_view keyList) override;
  void PlayerRegion(std::string_view regionCode, std::string_view regionText) override;
  void ServerTransferIP(std::string_view name, std::string_view host, int32_t port, int32_t group) override;
  void AssociatorInfo(std::string_view userName, bool isAssociator) override;
  void ConsortiaInfo(std::string_view consortiaName, int32_t grade, int64_t value, std::string_view userName) override;
  void BankMoney(std::string_view text) override;
  void DisableFlag(std::string_view userName, bool disabled) override;
  void RealNameError(std::string_view text0, std::string_view text1) override;
  void BindEmail(std::string_view text0, std::string_view text1) override;

  // Connects to the first entry after index whose group is index's group; failing that, for
  // a group other than 0, to the first group-0 entry from the second entry on. False when
  // none is found (nothing happens then).
  bool Reconnect(size_t index);

  const TtagMainServerData& Data() const { return data_; }
  const TAutoTransferServarArray& TransferServers() const { return transferServers_; }
  bool VmDisabled() const { return vmDisabled_; }
  // The address the link was made with.
  const TCommLinkInfo& LinkAddress() const { return linkAddress_; }
  VCommManager* Link() { return link_.get(); }
  // The transfer entry being connected; -1 when none is.
  int64_t TransferringIndex() const { return transferring_; }
  TDispatcher* Dispatcher() { return dispatcher_.get(); }

 private:
  void connectTransfer(const TAutoTransferServerInfo& entry);
  void linkError(WParam epoch);
  TCommLinkInfo addressOf(const TAutoTransferServerInfo& entry) const;

  TAutoTransferServarArray transferServers_;
  bool vmDisabled_ = false;
  TtagMainServerData data_;
  TAutoTransferServerInfo initialTransfer_;
  TSocksInfo proxy_;
  TCommLinkInfo linkAddress_;
  // The link deciphers with this state by reference; it lives as long as the document.
  TCipherState session_{};
  std::unique_ptr<VCommManager> link_;
  std::unique_ptr<TMainServerCommand> command_;
  std::unique_ptr<TDispatcher> dispatcher_;
  std::unique_ptr<TMainServerDisposer> disposer_;
  TServerFinishEvent onServerFinish_;
  TErrorEvent onError_;
  // The transfer entry being connected; its link error moves on to the next entry.
  int64_t transferring_ = -1;
  // Counts the connects: an error of a connection the document has since moved away from
  // is dropped.
  WParam linkEpoch_ = 0;
  std::deque<std::string> pendingErrors_;
};
