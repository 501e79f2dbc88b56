/*
 * Runs the test peers on real loopback sockets. LoopbackPeer accepts clients on one thread and
 * gives each its own thread, which calls the serve function that the derived class handed in with
 * a PeerConnection. The waits run in short slices that watch the shared stopping_ flag, and this
 * is what lets Stop() join the threads soon. Client sockets are shut down when their serve
 * function returns but closed only in Stop(). Derived classes guard their own records with a mutex
 * of their own, and the test thread reads copies. The pump functions at the end keep the client's
 * message queue running while a test waits.
 */
#include "tests/support/LoopbackPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "net/DataPackage.h"
#include "platform/MessageLoop.h"

namespace {

// Binds with port 0 in the address, so the OS picks a free port; getsockname() then tells which
// one. On failure it returns -1 and leaves port untouched.
int listenLoopback(uint16_t& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

int connectLoopback(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// Counts slices, not real time: with timeoutMs 50 it polls at 0, 20 and 40 and gives up at 60. A
// hang-up also makes poll() return above 0, so the caller's recv() is what finds the end of the
// stream.
bool PeerConnection::wait(short events, int timeoutMs) {
  // Short slices, so a stopping peer gives up at once.
  for (int waited = 0; !stopping_.load(); waited += 20) {
    if (waited >= timeoutMs) return false;
    pollfd p{fd_, events, 0};
    int n = poll(&p, 1, 20);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
  return false;
}

// The time-out starts afresh for each piece that arrives, so a slow sender can take longer than
// timeoutMs in all. On failure the buffer may be partly filled.
bool PeerConnection::ReadExact(void* buffer, size_t size, int timeoutMs) {
  auto* at = static_cast<char*>(buffer);
  while (size > 0) {
    if (!wait(POLLIN, timeoutMs)) return false;
    ssize_t n = recv(fd_, at, size, 0);
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

bool PeerConnection::ReadSome(std::string& out, int timeoutMs) {
  if (!wait(POLLIN, timeoutMs)) return false;
  char buffer[16384];
  ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  out.append(buffer, size_t(n));
  return true;
}

bool PeerConnection::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the test
    // process.
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

void PeerConnection::WaitForClose(int timeoutMs) {
  std::string sink;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!stopping_.load() && std::chrono::steady_clock::now() < until) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buffer[4096];
      // Reads and drops what arrives; otherwise the unread bytes would hide the end of the stream
      // behind them.
      if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return;
    }
  }
}

LoopbackPeer::LoopbackPeer(Serve serve) : serve_(std::move(serve)) {
  // The listener must exist before the thread starts, because acceptLoop() reads listenFd_ and
  // leaves at once when it is negative.
  listenFd_ = listenLoopback(port_);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The derived classes here call Stop() in their own destructors, since the serving threads use
// members that are gone by the time this one runs.
LoopbackPeer::~LoopbackPeer() { Stop(); }

void LoopbackPeer::acceptLoop() {
  while (!stopping_.load() && listenFd_ >= 0) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++accepted_;
    std::lock_guard lock(mutex_);
    clientFds_.push_back(fd);
    clients_.emplace_back([this, fd] {
      PeerConnection connection(fd, stopping_);
      serve_(connection);
      // Tells the client that the connection is over but keeps the descriptor number taken.
      // Closing it here would let the number be reused before Stop() closes it.
      shutdown(fd, SHUT_RDWR);
    });
  }
}

void LoopbackPeer::Stop() {
  // The first call does the work; a later one returns at once.
  if (stopping_.exchange(true)) return;
  // The accept thread goes first, so that no client is added while the list is joined. The client
  // threads are joined with mutex_ held, so they must not take this mutex.
  if (acceptThread_.joinable()) acceptThread_.join();
  std::lock_guard lock(mutex_);
  for (std::thread& t : clients_) t.join();
  for (int fd : clientFds_) close(fd);
  clientFds_.clear();
  clients_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

uint16_t UnusedLoopbackPort() {
  uint16_t port = 0;
  int fd = listenLoopback(port);
  close(fd);
  return port;
}

// "1111ab" has 6 characters and becomes "00061111ab". The text must stay within 65535 bytes, or
// the length would need a fifth digit.
std::string ServerFrame(std::string_view flagAndText) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", unsigned(flagAndText.size()));
  return std::string(digits) + std::string(flagAndText);
}

FrameServer::FrameServer() : LoopbackPeer([this](PeerConnection& c) { serve(c); }) {}

void FrameServer::serve(PeerConnection& c) {
  {
    std::lock_guard lock(mutex_);
    // Points at an object on this thread's stack, so it must be cleared before serve() returns.
    client_ = &c;
  }
  changed_.notify_all();
  for (;;) {
    char digits[4];
    if (!c.ReadExact(digits, 4, 60000)) break;
    int length = ParseFrameLength(std::string_view(digits, 4));
    if (length < int(kPacketOverhead)) break;
    std::string body(size_t(length), '\0');
    if (!c.ReadExact(body.data(), body.size())) break;
    TServerFrame frame;
    frame.PackID = uint8_t(body[0]);
    // The id is the first byte and the check value the last 8; the check covers the id as well. In
    // a body of 20 bytes the check is taken over the first 12 and the text is the 11 after the id.
    std::string_view withoutCheck = std::string_view(body).substr(0, body.size() - 8);
    frame.Text = std::string(withoutCheck.substr(1));
    TPacketCheckValue check = PacketCheckValue(withoutCheck);
    frame.CheckOk = std::string_view(body).substr(body.size() - 8) ==
                    std::string_view(reinterpret_cast<const char*>(check.data()), 8);
    std::lock_guard lock(mutex_);
    frames_.push_back(std::move(frame));
    changed_.notify_all();
  }
  // Waits for a SendRaw() or DropClient() in progress, so neither is left with a connection that
  // has ended.
  std::lock_guard lock(mutex_);
  client_ = nullptr;
}

bool FrameServer::WaitForFrames(size_t count, int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return frames_.size() >= count; });
}

std::vector<TServerFrame> FrameServer::Frames() {
  std::lock_guard lock(mutex_);
  return frames_;
}

bool FrameServer::SendRaw(std::string_view bytes, int timeoutMs) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return client_ != nullptr; }))
    return false;
  // Written with the lock held, so serve() cannot return and take the connection away meanwhile.
  // Incoming frames are not recorded until the write is done.
  return client_->WriteAll(bytes);
}

bool FrameServer::SendText(std::string_view flagAndText, int timeoutMs) {
  return SendRaw(ServerFrame(flagAndText), timeoutMs);
}

// The flag stays plain; only the text is enciphered. The state moves on before the send, so it has
// advanced even when sending fails.
bool FrameServer::SendEnciphered(std::string_view text, TCipherState& state) {
  std::string body(text);
  EncipherBuffer(body.data(), body.data(), body.size(), state);
  return SendText("1111" + body);
}

void FrameServer::DropClient() {
  std::lock_guard lock(mutex_);
  // Only shuts the socket down: the pending read in serve() then fails and clears client_, while
  // Stop() closes the descriptor.
  if (client_ != nullptr) shutdown(client_->Fd(), SHUT_RDWR);
}

SocksProxy::SocksProxy(int version, TProxyMode mode, std::string user, std::string password)
    : LoopbackPeer([this](PeerConnection& c) { serve(c); }),
      version_(version),
      mode_(mode),
      user_(std::move(user)),
      password_(std::move(password)) {}

std::vector<TProxyRequest> SocksProxy::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void SocksProxy::serve(PeerConnection& c) {
  if (mode_ == TProxyMode::Silent) {
    c.WaitForClose(60000);
    return;
  }
  TProxyRequest request;
  bool ok = version_ == 4 ? socks4(c, request) : socks5(c, request);
  {
    std::lock_guard lock(mutex_);
    // A refused or broken handshake is recorded too, with the fields read up to that point.
    requests_.push_back(request);
  }
  if (ok) relay(c, request.Port);
}

// Reads up to and with a zero byte.
static bool readZeroTerminated(PeerConnection& c, std::string& out) {
  for (uint8_t b; c.ReadByte(b);) {
    if (b == 0) return true;
    if (out.size() > 1024) return false;
    out += char(b);
  }
  return false;
}

bool SocksProxy::socks4(PeerConnection& c, TProxyRequest& request) {
  uint8_t head[8];
  if (!c.ReadExact(head, 8) || head[0] != 4 || head[1] != 1) return false;
  // High byte first: 0x1F and 0x90 give 8080.
  request.Port = uint16_t(head[2] << 8 | head[3]);
  if (!readZeroTerminated(c, request.User)) return false;
  // An address 0.0.0.x with x not zero is the 4a form: the host name follows the user id as a
  // second zero-terminated string.
  if (head[4] == 0 && head[5] == 0 && head[6] == 0 && head[7] != 0) {
    if (!readZeroTerminated(c, request.Host)) return false;
  } else {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, head + 4, text, sizeof text);
    request.Host = text;
  }
  const bool grant = mode_ == TProxyMode::Relay;
  // 90 grants the request and 91 refuses it.
  const char reply[8] = {0, char(grant ? 90 : 91), 0, 0, 0, 0, 0, 0};
  c.WriteAll(std::string_view(reply, 8));
  return grant;
}

bool SocksProxy::socks5(PeerConnection& c, TProxyRequest& request) {
  uint8_t head[2];
  if (!c.ReadExact(head, 2) || head[0] != 5) return false;
  std::string methods(head[1], '\0');
  if (!c.ReadExact(methods.data(), methods.size())) return false;
  // An empty user name means no log-on. The client must offer the one method chosen here, 2 for
  // user and password or 0 for none, or it is turned away.
  const bool wantLogin = !user_.empty();
  const char method = wantLogin ? 2 : 0;
  if (methods.find(method) == std::string::npos) {
    c.WriteAll(std::string_view("\5\xFF", 2));
    return false;
  }
  c.WriteAll(std::string{5, method});
  if (wantLogin) {
    uint8_t version, length;
    // The log-on has its own version number, 1 rather than 5. length is used twice, first for the
    // user name and then for the password.
    if (!c.ReadByte(version) || version != 1 || !c.ReadByte(length)) return false;
    request.User.resize(length);
    if (!c.ReadExact(request.User.data(), length) || !c.ReadByte(length)) return false;
    request.Password.resize(length);
    if (!c.ReadExact(request.Password.data(), length)) return false;
    const bool accepted = request.User == user_ && request.Password == password_;
    c.WriteAll(std::string{1, char(accepted ? 0 : 1)});
    if (!accepted) return false;
  }
  // Version, command (1 is connect), a reserved byte and the address type: 1 for four address
  // bytes, 3 for a name with its length in front.
  uint8_t req[4];
  if (!c.ReadExact(req, 4) || req[0] != 5 || req[1] != 1) return false;
  if (req[3] == 1) {
    uint8_t ip[4];
    if (!c.ReadExact(ip, 4)) return false;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, ip, text, sizeof text);
    request.Host = text;
  } else if (req[3] == 3) {
    uint8_t length;
    if (!c.ReadByte(length)) return false;
    request.Host.resize(length);
    if (!c.ReadExact(request.Host.data(), length)) return false;
  } else {
    return false;
  }
  uint8_t port[2];
  if (!c.ReadExact(port, 2)) return false;
  request.Port = uint16_t(port[0] << 8 | port[1]);
  const bool grant = mode_ == TProxyMode::Relay;
  // A domain-typed bound address, to exercise the client's skipping of it.
  std::string reply = {5, char(grant ? 0 : 5), 0, 3, 9};
  // Its 9 characters match the length byte at the end of the reply's head; the two port bytes must
  // follow directly.
  reply += "localhost";
  reply += std::string{char(port[0]), char(port[1])};
  c.WriteAll(reply);
  return grant;
}

// Ignores the requested host and connects to loopback, so a test can ask for any name. One
// direction runs on an extra thread and the other on this one.
void SocksProxy::relay(PeerConnection& c, uint16_t port) {
  int target = connectLoopback(port);
  if (target < 0) return;
  std::atomic<bool> done{false};
  PeerConnection upstream(target, stopping_);
  auto pump = [&](PeerConnection& from, PeerConnection& to) {
    std::string bytes;
    while (!done.load()) {
      bytes.clear();
      if (!from.ReadSome(bytes, 60000) || !to.WriteAll(bytes)) break;
    }
    // Whichever direction ends first shuts both sockets, which wakes the other out of its read.
    done = true;
    shutdown(to.Fd(), SHUT_RDWR);
    shutdown(from.Fd(), SHUT_RDWR);
  };
  std::thread back([&] { pump(upstream, c); });
  pump(c, upstream);
  // Joined before the close, since that thread still uses target and the locals captured by
  // reference.
  back.join();
  close(target);
}

ScriptedPeer::ScriptedPeer(std::string bytes, bool closeAfter)
    : LoopbackPeer([bytes = std::move(bytes), closeAfter](PeerConnection& c) {
        c.WriteAll(bytes);
        // Without this wait serve returns, and acceptLoop() then shuts the connection down, which
        // is the cut.
        if (!closeAfter) c.WaitForClose(60000);
      }) {}

DeafPeer::DeafPeer()
    : LoopbackPeer([this](PeerConnection&) {
        while (!stopping_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }) {}

// Connects to itself without ever accepting. The connects are non-blocking, because one that finds
// the queue full would otherwise hang this constructor.
StalledListener::StalledListener() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 0) != 0) {
    close(fd);
    return;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  listenFd_ = fd;
  port_ = ntohs(addr.sin_port);
  // Never accepted: they fill the queue.
  for (int i = 0; i < 3; ++i) {
    int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers_.push_back(c);
  }
  // Gives the handshakes time to settle, so the queue is filled before a test connects.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

StalledListener::~StalledListener() {
  for (int fd : fillers_) close(fd);
  if (listenFd_ >= 0) close(listenFd_);
}

FloodPeer::FloodPeer(std::string frame, size_t limitBytes, int stallMs)
    : LoopbackPeer([this, frame = std::move(frame), limitBytes, stallMs](PeerConnection& c) {
        // Whole frames only, so that the block can be repeated without breaking one: a frame of 10
        // bytes gives 65540. The frame must not be empty, or the loop would not end.
        std::string block;
        while (block.size() < 65536) block += frame;
        size_t at = 0;
        while (sent_.load() < limitBytes && !stopping_.load()) {
          pollfd p{c.Fd(), POLLOUT, 0};
          if (poll(&p, 1, stallMs) == 0) {
            // Stays set even if the client starts reading again later.
            stalled_ = true;
            continue;
          }
          ssize_t n = send(c.Fd(), block.data() + at, block.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
          if (n <= 0) return;
          sent_ += size_t(n);
          // A partial send goes on where it stopped, which keeps the frames intact: from 60000 in
          // a block of 65540, sending 5540 bytes leads back to 0. The limit is checked between
          // sends, so the total can pass it by less than a block.
          at = (at + size_t(n)) % block.size();
        }
        c.WaitForClose(60000);
      }) {}

// Dispatches and tests done() before looking at the clock, so even a time-out of 0 gives the queue
// one run.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    DispatchMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    WaitForMessage(10);
  }
}

void PumpFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    DispatchMessages();
    WaitForMessage(5);
  }
  // Handles what came in during the last wait.
  DispatchMessages();
}

