#pragma once
// The connection abstraction: the address records, the events a link gives its owning
// document, and the base every connection implements.

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/unitInter.h"

struct TSocksInfo {
  uint8_t UseProxy = 0;  // 0: connect directly
  std::string Host;
  int32_t Port = 0;
  int32_t Version = 5;   // 4 selects SOCKS 4; any other value SOCKS 5
  uint8_t Authenticate = 0;
  std::string User;
  std::string Password;  // never logged
};

struct TCommLinkInfo {
  std::string Host;
  int32_t Port = 0;
  TSocksInfo Socks;
};

// State byte of a connection.
inline constexpr uint8_t kCommNotConnected = 0;
inline constexpr uint8_t kCommConnecting = 1;
inline constexpr uint8_t kCommConnected = 2;

class ICommListener;

class IAbstractComm {
 public:
  virtual uint8_t GetState() const = 0;
  virtual void Connect(const std::string& host, int32_t port) = 0;
  virtual void Close() = 0;
  virtual void Write(std::string frame) = 0;
  virtual void SetListener(ICommListener* listener) = 0;
  virtual void DeliverPacket(std::string text) = 0;

 protected:
  ~IAbstractComm() = default;
};

// The link's events, all on the GUI thread.
class ICommListener {
 public:
  virtual void OnConnected(IAbstractComm& comm) = 0;
  virtual void OnDisconnected(IAbstractComm& comm) = 0;
  // text = CommErrorText(the failure's own message)
  virtual void OnError(IAbstractComm& comm, std::string_view text) = 0;
  // One received text: the length digits and the flag still in front.
  virtual void OnReceive(IAbstractComm& comm, std::string_view text) = 0;
  virtual VObject* GetListenerObject() = 0;

 protected:
  ~ICommListener() = default;
};

// "不能与服务器建立连接或连接发生错误!" (GBK), six blanks, then the failure's message.
std::string CommErrorText(std::string_view failure);

class VAbstractComm : public VObject, public IAbstractComm {
 public:
  // Copies the address, then opens.
  void OpenLink(const TCommLinkInfo& info);
  void Connect(const std::string& host, int32_t port) override;
  void SetListener(ICommListener* listener) override { listener_ = listener; }
  uint8_t GetState() const override { return state_; }
  const TCommLinkInfo& LinkInfo() const { return linkInfo_; }

 protected:
  virtual void Open() = 0;

  TCommLinkInfo linkInfo_;
  uint8_t state_ = kCommNotConnected;
  ICommListener* listener_ = nullptr;
};
