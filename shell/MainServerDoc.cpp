/*
 * Runs one main-server logon from connect to hand-over. Connecting sends the plain logon. Received
 * texts go through the dispatcher to the disposer, which calls back into this class to fill data_
 * and to answer with the enciphered logon. A server may also name further servers. These are
 * collected in transferServers_, and the link moves along that list when a connect fails. Link
 * errors take a detour through a posted message tagged with linkEpoch_, so one that belongs to an
 * abandoned connection can be told apart and dropped. ServerFinish ends the run by cutting the
 * link and giving data_ to the owner.
 */
#include "shell/MainServerDoc.h"

#include <algorithm>

#include "model/UnitPassword.h"
#include "net/ExceptionReport.h"
#include "platform/DebugOutput.h"
#include "platform/Secrets.h"
#include "platform/TextCodec.h"
#include "protocol/ClientLogon.h"
#include "shell/LoginData.h"
#include "shell/ProxyCfg.h"

namespace {

// The document's own message: a link error, handled after the texts received before it.
constexpr uint32_t WM_LINK_ERROR = 0xA024;

std::string tooManyTransfersText() { return Gbk("主服务器转移次数过多，无法登录！"); }
std::string noDigestText() { return Gbk("保存的密码无法使用，请重新输入密码！"); }

}  // namespace

std::string CannotConnectMainServerText() { return Gbk(" 不能连接到主服务器！ "); }

TMainServerDoc::TMainServerDoc(std::string_view userName, std::string_view password, std::string_view clientVersion,
                               std::string_view gameCode, const TServerInfo& mainServer,
                               const TAutoTransferServerInfo& transfer, bool passwordIsPlain) {
  SetCrashReportUser(userName);
  ReadProxyConfig(proxy_);
  data_.UserName = userName;
  data_.Password = password;
  data_.MainServer = mainServer;
  data_.Version = clientVersion;
  data_.GameCode = gameCode;
  data_.IsPlainPassword = passwordIsPlain;
  initialTransfer_ = transfer;

  dispatcher_ = std::make_unique<TDispatcher>();
  // A given transfer host takes the place of the main server for the first connect only. It isn't
  // entered in transferServers_, so Reconnect never picks it.
  if (!initialTransfer_.Host.empty()) {
    linkAddress_.Host = initialTransfer_.Host;
    linkAddress_.Port = initialTransfer_.Port;
  } else {
    linkAddress_.Host = mainServer.Host;
    linkAddress_.Port = mainServer.Port;
  }
  linkAddress_.Socks = proxy_;
  link_ = std::make_unique<VCommManager>(linkAddress_);
  link_->SetListener(this);
  command_ = std::make_unique<TMainServerCommand>();
  command_->OnSend = [this](std::string_view text) { link_->Send(text); };
  disposer_ = CreateDisposer<TMainServerDisposer>(*dispatcher_, *this);
  SetMessageHandler(WM_LINK_ERROR, [this](WParam epoch, LParam) { linkError(epoch); });
}

// The builder's send callback uses link_ and the disposer was made over the dispatcher, so each
// user goes before what it uses. The link drops its listener and its cipher key before it is
// freed, because both point into this document. Exceptions stop here, since one leaving a
// destructor would end the program.
TMainServerDoc::~TMainServerDoc() {
  try {
    command_.reset();
    disposer_.reset();
    dispatcher_.reset();
    if (link_) {
      link_->SetListener(nullptr);
      link_->SetCipherKey(nullptr);
      link_.reset();
    }
  } catch (const std::exception& e) {
    DebugOutput(std::string("TMainServerDoc.Destroy: ") + e.what());
  } catch (...) {
    DebugOutput("TMainServerDoc.Destroy: unknown error");
  }
  // Outside the try block, so the password and the session state are cleared even when the
  // teardown above threw.
  WipeSecret(data_.Password);
  session_.fill(0);
}

void TMainServerDoc::ClearCallbacks() {
  onServerFinish_ = nullptr;
  onError_ = nullptr;
  TProcessCtrl::SetOnFinish(nullptr);
}

// The proxy settings read here reach transfers through addressOf; linkAddress_ keeps those read by
// the constructor. The epoch rises before the connect, so an error still queued from an earlier
// attempt no longer matches.
void TMainServerDoc::Connect() {
  ReadProxyConfig(proxy_);
  ++linkEpoch_;
  link_->Connect();
}

int TMainServerDoc::DefaultMessageBox(std::string_view text, int code) {
  if (onError_) {
    TErrorEvent onError = onError_;  // the callback may replace or clear the member
    onError(*this, text);
    return kMessageBoxResultOk;
  }
  return TProcessCtrl::DefaultMessageBox(text, code);
}

void TMainServerDoc::OnConnected(IAbstractComm& comm) {
  // The event also ends a failed attempt, whose error follows.
  if (comm.GetState() != kCommConnected) return;
  // From here on the transfer has succeeded: a later link error is shown to the user instead of
  // moving on to the next entry.
  transferring_ = -1;
  command_->Logon(data_.UserName, kLogonWord, data_.Version, data_.GameCode, kLogonNumber);
}

void TMainServerDoc::OnDisconnected(IAbstractComm&) {}

void TMainServerDoc::OnError(IAbstractComm&, std::string_view text) {
  // A server that sends the client on and closes: its last texts still wait for the
  // dispatcher, so the error waits behind them and is dropped if they moved the link.
  pendingErrors_.emplace_back(text);
  // Each posted message stands for one text in pendingErrors_. The epoch travels with it, as
  // linkEpoch_ may have changed by the time it is handled.
  PostMessage(WM_LINK_ERROR, linkEpoch_);
}

void TMainServerDoc::linkError(WParam epoch) {
  if (pendingErrors_.empty()) return;
  const std::string text = std::move(pendingErrors_.front());
  // The text is taken off before the epoch is compared, so that queue and messages stay paired.
  // Example: an error posted under epoch 1 is handled after a transfer raised the epoch to 2; its
  // text is removed and nothing is shown.
  pendingErrors_.pop_front();
  if (epoch != linkEpoch_) return;
  // A transfer's connect fails here, on the link's thread's report: the next server of
  // the list gets its turn before the user hears of it.
  if (transferring_ >= 0) {
    const size_t from = static_cast<size_t>(transferring_);
    // Cleared first, because a successful Reconnect sets it to the new entry's index. If no entry
    // is left it stays -1 and the error is shown.
    transferring_ = -1;
    if (Reconnect(from)) return;
  }
  DefaultMessageBox(text, 0);
}

void TMainServerDoc::OnReceive(IAbstractComm&, std::string_view text) { dispatcher_->AddMessage(text); }

void TMainServerDoc::ShowMessage(std::string_view text, int32_t) { DefaultMessageBox(text, 0); }

// The listener goes before the disconnect, so closing the link on purpose raises no event here.
// The callback is copied because the owner may replace or clear it while it runs.
void TMainServerDoc::ServerFinish() {
  link_->SetListener(nullptr);
  link_->Disconnect();
  if (onServerFinish_) {
    TServerFinishEvent onFinish = onServerFinish_;
    onFinish(*this, data_);
  }
}

// The name the server returns replaces the one typed in, and a later LogonValidate or reconnect
// uses it.
void TMainServerDoc::LogonResult(std::string_view userName, int32_t value1, int32_t value2, std::string_view text) {
  data_.UserName = userName;
  data_.LogonValue1 = value1;
  data_.LogonValue2 = value2;
  data_.LogonText = text;
}

// Replaces OwnUser as a whole, including the region, consortia and bind fields that other messages
// write into it.
void TMainServerDoc::PlayerInfo(const TtagUser& user) {
  data_.OwnUser = user;
  SetCrashReportUser(user.Name);
}

void TMainServerDoc::FriendList(const TStringArray& names) { data_.Friends = names; }

// Unlike the friend and manager lists, this one is merged: A, B followed by B, C gives A, B, C.
void TMainServerDoc::BadManList(const TStringArray& names) {
  for (const std::string& name : names)
    if (std::find(data_.BadMans.begin(), data_.BadMans.end(), name) == data_.BadMans.end())
      data_.BadMans.push_back(name);
}

void TMainServerDoc::ManagerList(const TStringArray& names) { data_.Managers = names; }

void TMainServerDoc::ServerInfo(const TServerInfo& info) {
  TServerInfo server = info;
  server.Socks = proxy_;
  data_.Servers.push_back(std::move(server));
}

void TMainServerDoc::Start(std::string_view, std::string_view, std::string_view) {}

// Answers the server's key list with the enciphered logon. The login data is stored only once that
// logon has been sent, so an unusable password is not passed on.
void TMainServerDoc::LogonValidate(std::string_view, std::string_view keyList) {
  TEncipheredLogon logon;
  logon.UserName = data_.UserName;
  logon.Version = data_.Version;
  logon.GameCode = data_.GameCode;
  logon.PasswordDigest = [this](std::string& digest) {
    return PasswordDigest(data_.IsPlainPassword, data_.Password, digest);
  };
  logon.HandStateToLink = [this](TCipherState& state) { link_->SetCipherKey(&state); };
  logon.SendRaw = [this](std::string_view text) { command_->SendRaw(text); };
  if (!SendEncipheredLogon(logon, keyList, session_)) {
    // Nothing was sent: the user must give the password again.
    DefaultMessageBox(noDigestText(), 0);
    return;
  }
  SetLoginData(data_.UserName, data_.Password, data_.IsPlainPassword);
}

void TMainServerDoc::PlayerRegion(std::string_view regionCode, std::string_view regionText) {
  data_.RegionCode = regionCode;
  data_.OwnUser.RegionFolder = regionCode;
  data_.OwnUser.RegionText = regionText;
}

// Follows the server's order to go elsewhere. Entries are never removed, so the limit counts all
// transfers in the document's life: with 16 stored, the next is refused and the link stays as it
// is. Index equals the entry's position in the list, which Reconnect relies on to search onward
// from it.
void TMainServerDoc::ServerTransferIP(std::string_view name, std::string_view host, int32_t port, int32_t group) {
  if (host.empty()) return;
  if (port < 1 || port > 65535) {
    DebugOutput("[sh_ServerTransferIP]: port " + std::to_string(port) + " ignored");
    return;
  }
  if (transferServers_.size() >= kMaxServerTransfers) {
    DefaultMessageBox(tooManyTransfersText(), 0);
    return;
  }
  TAutoTransferServerInfo entry;
  entry.Name = name;
  entry.Host = host;
  entry.Port = port;
  entry.Value = group;
  entry.Index = static_cast<int32_t>(transferServers_.size());
  transferServers_.push_back(entry);
  try {
    connectTransfer(entry);
  } catch (const std::exception& e) {
    DebugOutput(std::string("[sh_ServerTransferIP]: ") + e.what());
    Reconnect(static_cast<size_t>(entry.Index));
  }
}

TCommLinkInfo TMainServerDoc::addressOf(const TAutoTransferServerInfo& entry) const {
  TCommLinkInfo info;
  info.Host = entry.Host;
  info.Port = entry.Port;
  info.Socks = proxy_;
  return info;
}

void TMainServerDoc::connectTransfer(const TAutoTransferServerInfo& entry) {
  // Events of the old connection carry its session and are dropped, so the new one can
  // start at once.
  link_->Disconnect();
  transferring_ = entry.Index;
  // Index and epoch are set before ConnectTo, so an error reported during the call already counts
  // as this transfer's own.
  ++linkEpoch_;
  link_->ConnectTo(addressOf(entry));
}

// Example with groups 0, 2, 0, 2: from index 1 the next of group 2 is index 3; from index 3 none
// follows, so the fallback takes index 2. Group 0 only searches forward, so repeated failures run
// out of entries instead of circling.
bool TMainServerDoc::Reconnect(size_t index) {
  if (index >= transferServers_.size()) return false;
  const int32_t group = transferServers_[index].Value;
  const TAutoTransferServerInfo* found = nullptr;
  for (size_t i = index + 1; i < transferServers_.size() && !found; ++i)
    if (transferServers_[i].Value == group) found = &transferServers_[i];
  if (!found && group != 0)
    for (size_t i = 1; i < transferServers_.size() && !found; ++i)
      if (transferServers_[i].Value == 0) found = &transferServers_[i];
  if (!found) return false;
  // Copied because found points into the vector, whose elements move when another transfer is
  // added.
  const TAutoTransferServerInfo entry = *found;
  try {
    connectTransfer(entry);
  } catch (const std::exception& e) {
    DebugOutput(std::string("Reconnect: ") + e.what());
    return false;
  }
  return true;
}

void TMainServerDoc::AssociatorInfo(std::string_view, bool) { data_.IsAssociator = true; }

void TMainServerDoc::ConsortiaInfo(std::string_view consortiaName, int32_t grade, int64_t value, std::string_view) {
  data_.Consortia = TConsortiaInfo{};
  data_.Consortia.Name = consortiaName;
  data_.Consortia.Grade = grade;
  // Keeps the low 32 bits of the value: 4294967301 becomes 5, and -1 stays -1.
  data_.Consortia.Value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  data_.OwnUser.Consortia.Name = data_.Consortia.Name;
  data_.OwnUser.Consortia.Grade = data_.Consortia.Grade;
  data_.OwnUser.Consortia.Value = data_.Consortia.Value;
}

void TMainServerDoc::BankMoney(std::string_view text) { data_.BankMoney = text; }

void TMainServerDoc::DisableFlag(std::string_view, bool disabled) { vmDisabled_ = disabled; }

void TMainServerDoc::RealNameError(std::string_view, std::string_view) {}

void TMainServerDoc::BindEmail(std::string_view text0, std::string_view text1) {
  data_.OwnUser.BindText = text0;
  data_.BindValue = text1;
}
