#pragma once
// The two worker threads of a connection: one connects and then reads, one writes. Neither
// ever waits for the GUI thread, so the GUI thread may stop (join) them at any time, also
// from inside one of the link's own events.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/TcpSocket.h"

struct TCommTimeouts {
  uint32_t ConnectMs = 35000;  // name lookup, connect and proxy handshake together
  uint32_t FrameMs = 30000;    // from the first byte of a received frame to its last
  uint32_t WriteMs = 30000;    // one whole frame written
};

// The threads' view of the socket.
class ICommLink {
 public:
  virtual ~ICommLink() = default;
  // Directly or through the proxy; false with error set on failure.
  virtual bool Connect(std::string& error) = 0;
  // Waits up to waitMs (UINT32_MAX: until something happens) and appends what arrived.
  virtual TcpResult ReadString(std::string& out, uint32_t waitMs, std::string& error) = 0;
  virtual bool Write(std::string_view frame, std::string& error) = 0;
  // Ends every wait of the link at once, for good.
  virtual void Cancel() = 0;
};

// The threads' way back; the calls hand over to the GUI thread and return without
// waiting for it.
class ICommLinkListenerNotify {
 public:
  virtual ~ICommLinkListenerNotify() = default;
  virtual void NotifyConnected(bool connected) = 0;
  // May wait while too many received texts are still on their way to the GUI thread;
  // false when the link was cancelled meanwhile.
  virtual bool NotifyReceived(std::string text) = 0;
  virtual void NotifyError(std::string text) = 0;
};

class VConnectAndReadThread {
 public:
  VConnectAndReadThread(std::shared_ptr<ICommLink> link, std::shared_ptr<ICommLinkListenerNotify> notify,
                        const TCommTimeouts& timeouts);
  ~VConnectAndReadThread();  // Terminate, then join
  VConnectAndReadThread(const VConnectAndReadThread&) = delete;
  VConnectAndReadThread& operator=(const VConnectAndReadThread&) = delete;

  void Terminate();

 private:
  void Execute();

  std::shared_ptr<ICommLink> link_;
  std::shared_ptr<ICommLinkListenerNotify> notify_;
  TCommTimeouts timeouts_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

class VWriteThread {
 public:
  VWriteThread(std::shared_ptr<ICommLink> link, std::shared_ptr<ICommLinkListenerNotify> notify);
  ~VWriteThread();  // Terminate, then join; what is still queued is not sent
  VWriteThread(const VWriteThread&) = delete;
  VWriteThread& operator=(const VWriteThread&) = delete;

  void Enqueue(std::string frame);
  void Terminate();

 private:
  void Execute();

  std::shared_ptr<ICommLink> link_;
  std::shared_ptr<ICommLinkListenerNotify> notify_;
  std::mutex mutex_;  // guards queue_ and terminated_
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool terminated_ = false;
  std::thread thread_;
};
