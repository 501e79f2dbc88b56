#include "net/unitIndyComm.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "net/DataPackage.h"
#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"
#include "net/SocksClient.h"
#include "platform/DebugOutput.h"
#include "platform/TcpSocket.h"

namespace {

// Received texts posted to the GUI thread and not yet handled; past this the reader waits,
// so a flooding server cannot fill the memory while the GUI thread is busy.
constexpr size_t kMaxBytesInFlight = 4u << 20;
// What one posted text costs beside its own bytes: the call's closure and its queue entry,
// the release token and the allocator's headers (about 220 bytes measured, rounded up).
// Counted so that a flood of empty frames is bounded like one of long texts.
constexpr size_t kPostedCallCost = 256;

bool validPort(int32_t port) { return port > 0 && port <= 65535; }

// Bytes of received texts on their way to the GUI thread. Shared with the posted calls,
// which give their bytes back when they run or are dropped, even after the link is gone.
struct Backlog {
  std::mutex mutex;
  std::condition_variable room;
  size_t inFlight = 0;
  bool cancelled = false;
};

}  // namespace

// What the threads share with the connection: the socket, the address, and the way back
// to the GUI thread. Posts go to the connection's own target, tagged with the session, so
// a closed or destroyed connection never sees them.
class VIndyComm::Session : public ICommLink, public ICommLinkListenerNotify {
 public:
  Session(VIndyComm& comm, uint64_t id, const TCommLinkInfo& info, const TCommTimeouts& timeouts)
      : comm_(&comm), target_(comm.events_.Handle()), id_(id), info_(info), timeouts_(timeouts) {}

  bool Connect(std::string& error) override {
    const auto start = std::chrono::steady_clock::now();
    const bool proxy = info_.Socks.UseProxy != 0;
    const std::string& host = proxy ? info_.Socks.Host : info_.Host;
    const int32_t port = proxy ? info_.Socks.Port : info_.Port;
    if (!validPort(port) || !validPort(info_.Port)) {
      error = "the port " + std::to_string(port) + " is not a TCP port";
      return false;
    }
    TcpResult result = socket_.Connect(host, uint16_t(port), timeouts_.ConnectMs, error);
    if (result == TcpResult::Ok && proxy) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      uint32_t left = spent.count() >= timeouts_.ConnectMs ? 0 : uint32_t(timeouts_.ConnectMs - spent.count());
      result = SocksConnect(socket_, info_.Socks, info_.Host, uint16_t(info_.Port), left, error);
    }
    if (result == TcpResult::Cancelled) error = "the connection was closed";
    return result == TcpResult::Ok;
  }

  TcpResult ReadString(std::string& out, uint32_t waitMs, std::string& error) override {
    char buffer[16384];
    size_t got = 0;
    TcpResult result = socket_.ReadSome(buffer, sizeof buffer, got, waitMs, error);
    out.append(buffer, got);
    return result;
  }

  bool Write(std::string_view frame, std::string& error) override {
    return socket_.WriteAll(frame.data(), frame.size(), timeouts_.WriteMs, error) == TcpResult::Ok;
  }

  void Cancel() override {
    socket_.Cancel();
    {
      std::lock_guard lock(backlog_->mutex);
      backlog_->cancelled = true;
    }
    backlog_->room.notify_all();
  }

  void NotifyConnected(bool connected) override {
    VIndyComm* comm = comm_;
    uint64_t id = id_;
    PostCallTo(target_, [comm, id, connected] { comm->handleConnected(id, connected); });
  }

  bool NotifyReceived(std::string text) override {
    const size_t bytes = text.capacity() + kPostedCallCost;
    Backlog& b = *backlog_;
    {
      std::unique_lock lock(b.mutex);
      b.room.wait(lock, [&] { return b.cancelled || b.inFlight == 0 || b.inFlight + bytes <= kMaxBytesInFlight; });
      if (b.cancelled) return false;
      b.inFlight += bytes;
    }
    auto token = std::shared_ptr<void>(nullptr, [backlog = backlog_, bytes](void*) {
      {
        std::lock_guard lock(backlog->mutex);
        backlog->inFlight -= bytes;
      }
      backlog->room.notify_all();
    });
    VIndyComm* comm = comm_;
    uint64_t id = id_;
    PostCallTo(target_, [comm, id, token, text = std::move(text)]() mutable {
      if (comm->sessionId_ == id) comm->DeliverPacket(std::move(text));
    });
    return true;
  }

  void NotifyError(std::string text) override {
    VIndyComm* comm = comm_;
    uint64_t id = id_;
    PostCallTo(target_, [comm, id, text = std::move(text)] { comm->handleError(id, text); });
  }


 private:
  VIndyComm* comm_;  // reached only through posts to target_, which go with it
  MessageTargetHandle target_;
  uint64_t id_;
  TCommLinkInfo info_;
  TCommTimeouts timeouts_;
  TcpSocket socket_;
  std::shared_ptr<Backlog> backlog_ = std::make_shared<Backlog>();
};

VIndyComm::VIndyComm() = default;

VIndyComm::~VIndyComm() {
  listener_ = nullptr;
  Close();
}

void VIndyComm::SetListener(ICommListener* listener) {
  listener_ = listener;
  listenerHandle_ = 0;
  if (listener == nullptr) return;
  if (auto* object = dynamic_cast<VMsgObject*>(listener->GetListenerObject())) listenerHandle_ = object->Handle();
}

ICommListener* VIndyComm::liveListener() const {
  if (listener_ == nullptr) return nullptr;
  if (listenerHandle_ != 0 && !IsMessageTargetAlive(listenerHandle_)) return nullptr;
  return listener_;
}

void VIndyComm::stopThreads() {
  ++sessionId_;  // whatever the old threads still posted is dropped
  if (session_) session_->Cancel();
  reader_.reset();
  writer_.reset();
  session_.reset();
}

void VIndyComm::Open() {
  stopThreads();
  state_ = kCommConnecting;
  session_ = std::make_shared<Session>(*this, sessionId_, linkInfo_, timeouts_);
  reader_ = std::make_unique<VConnectAndReadThread>(session_, session_, timeouts_);
  writer_ = std::make_unique<VWriteThread>(session_, session_);
}

void VIndyComm::Close() {
  stopThreads();
  if (state_ == kCommNotConnected) return;
  state_ = kCommNotConnected;
  if (ICommListener* listener = liveListener()) listener->OnDisconnected(*this);
}

void VIndyComm::Write(std::string frame) {
  if (writer_) writer_->Enqueue(std::move(frame));
}

void VIndyComm::handleConnected(uint64_t session, bool connected) {
  if (session != sessionId_) return;
  if (connected) state_ = kCommConnected;
  if (ICommListener* listener = liveListener()) listener->OnConnected(*this);
}

void VIndyComm::handleError(uint64_t session, const std::string& text) {
  if (session != sessionId_) return;
  const MessageTargetHandle self = events_.Handle();
  if (state_ != kCommNotConnected) {
    Close();
    // The listener may have freed the connection in OnDisconnected.
    if (!IsMessageTargetAlive(self)) return;
  }
  if (ICommListener* listener = liveListener()) listener->OnError(*this, CommErrorText(text));
}

void VIndyComm::DeliverPacket(std::string text) {
  const size_t flagEnd = kFrameLengthDigits + kFlagLength;
  if (text.size() > kFrameLengthDigits && text.size() < flagEnd) {
    DebugOutput("Dropped a received text shorter than its flag (" + std::to_string(text.size()) + " bytes)");
    return;
  }
  if (text.size() >= flagEnd && std::string_view(text).substr(kFrameLengthDigits, kFlagLength) == kCipherFlag) {
    if (cipherState_ == nullptr) {
      DebugOutput("Dropped an enciphered text received before any cipher state was set");
      return;
    }
    DecipherBuffer(text.data() + flagEnd, text.data() + flagEnd, text.size() - flagEnd, *cipherState_);
  }
  LogReceived(text);
  if (ICommListener* listener = liveListener()) listener->OnReceive(*this, text);
}
