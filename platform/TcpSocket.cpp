/*
 * Runs the socket without blocking: reads and writes try the transfer first, and only when nothing
 * can move do they sleep in waitFor, which polls the socket and the cancel eventfd together. A
 * Deadline turns the caller's time-out into one end point, so a call that needs several waits does
 * not start its time afresh. Cancel sets cancelled_ before it signals the eventfd, and neither is
 * ever reset, so the object stays cancelled for good. Reading and writing need a successful
 * Connect or a connected descriptor given to the constructor.
 */
#include "platform/TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// UINT32_MAX means no end, and the time point is then not looked at. Whole milliseconds are
// rounded down, so 0.9 ms left counts as 0 and poll only looks without sleeping.
struct Deadline {
  Clock::time_point at;
  bool forever;

  explicit Deadline(uint32_t timeoutMs)
      : at(Clock::now() + std::chrono::milliseconds(timeoutMs)), forever(timeoutMs == UINT32_MAX) {}
  // For poll: -1 waits for ever.
  int remainingMs() const {
    if (forever) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()).count();
    if (left <= 0) return 0;
    return left > INT32_MAX ? INT32_MAX : int(left);
  }
};

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

struct AddrInfoFree {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

// A lookup the waiting thread may give up on; the helper thread finishes it on its own.
struct Lookup {
  // Guards the fields below, which the helper thread writes and the waiting thread reads.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int status = 0;
  // Owned here until Connect moves it into its own list; if Connect has given up, the last holder
  // of the Lookup frees it.
  addrinfo* result = nullptr;
  ~Lookup() {
    if (result != nullptr) freeaddrinfo(result);
  }
};

}  // namespace

TcpSocket::TcpSocket() : cancelFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Delegates so that the cancel eventfd exists for an accepted socket too.
TcpSocket::TcpSocket(int connectedFd) : TcpSocket() { fd_ = connectedFd; }

// No other call may still be running here, since a closed descriptor number can be given to an
// unrelated file.
TcpSocket::~TcpSocket() {
  if (fd_ >= 0) close(fd_);
  if (cancelFd_ >= 0) close(cancelFd_);
}

void TcpSocket::Cancel() {
  // Only the first call writes; that one count keeps the eventfd readable for current and later
  // waits.
  if (cancelled_.exchange(true)) return;
  uint64_t one = 1;
  if (cancelFd_ >= 0) (void)!write(cancelFd_, &one, sizeof one);
}

bool TcpSocket::waitFor(short events, int timeoutMs, TcpResult& result, std::string& error) {
  for (;;) {
    if (cancelled_.load()) {
      result = TcpResult::Cancelled;
      return false;
    }
    // A Cancel that comes after the check above still ends this poll, because it makes the eventfd
    // readable.
    pollfd fds[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = TcpResult::Error;
      error = errnoText("poll", errno);
      return false;
    }
    // Cancel wins over data that arrived at the same time.
    if (cancelled_.load() || (fds[1].revents & POLLIN)) {
      result = TcpResult::Cancelled;
      return false;
    }
    if (n == 0) {
      result = TcpResult::Timeout;
      error = "timed out";
      return false;
    }
    return true;  // readable, writable, hung up or in error: the next call tells which
  }
}

TcpResult TcpSocket::Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, std::string& error) {
  Deadline deadline(timeoutMs);
  if (cancelled_.load()) return TcpResult::Cancelled;
  if (fd_ >= 0) {
    error = "already connected";
    return TcpResult::Error;
  }
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* raw = nullptr;
  AddrList list;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &raw) == 0) {
    list.reset(raw);
  } else {
    // Shared with the helper thread, which may outlive this call and even this socket. For the
    // same reason the lambda copies host, service and hints instead of referring to them.
    auto lookup = std::make_shared<Lookup>();
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    std::thread([lookup, host, service, hints] {
      addrinfo* found = nullptr;
      int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
      std::lock_guard lock(lookup->mutex);
      lookup->status = status;
      lookup->result = found;
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished) {
      if (cancelled_.load()) return TcpResult::Cancelled;
      int left = deadline.remainingMs();
      if (left == 0) {
        error = "looking up " + host + " timed out";
        return TcpResult::Timeout;
      }
      // Cancel does not signal this condition variable, so the wait is cut into slices of at most
      // 20 ms: with 500 ms left it sleeps up to 20, with 7 left up to 7.
      lookup->done.wait_for(lock, std::chrono::milliseconds(left < 0 || left > 20 ? 20 : left));
    }
    if (lookup->status != 0) {
      error = "cannot find " + host + ": " + gai_strerror(lookup->status);
      return TcpResult::Error;
    }
    list.reset(lookup->result);
    // Ownership has passed to list; if this stayed set, ~Lookup would free the addresses a second
    // time.
    lookup->result = nullptr;
  }

  // Stands if the list holds no address; otherwise each failed attempt overwrites it, so the
  // caller sees the reason of the last one.
  error = "no address for " + host;
  for (addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = errnoText("socket", errno);
      continue;
    }
    // Set before the connection stands because waitFor polls fd_; each failing path below sets it
    // back to -1.
    fd_ = fd;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      error = errnoText("connect", errno);
    } else {
      TcpResult waited = TcpResult::Ok;
      // A time-out or Cancel ends the whole call without trying further addresses, since they
      // share the same deadline.
      if (!waitFor(POLLOUT, deadline.remainingMs(), waited, error)) {
        close(fd);
        fd_ = -1;
        if (waited == TcpResult::Timeout) error = "connecting to " + host + " timed out";
        return waited;
      }
      // A refused connection makes the socket writable too; only SO_ERROR tells success from
      // failure.
      int soError = 0;
      socklen_t len = sizeof soError;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
      if (soError == 0) {
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Removes the preset text and the reasons of addresses that failed before this one.
        error.clear();
        return TcpResult::Ok;
      }
      error = errnoText("connect", soError);
    }
    close(fd);
    fd_ = -1;
  }
  return TcpResult::Error;
}

TcpResult TcpSocket::ReadSome(void* buffer, size_t size, size_t& got, uint32_t timeoutMs, std::string& error) {
  got = 0;
  if (fd_ < 0) {
    error = "not connected";
    return TcpResult::Error;
  }
  Deadline deadline(timeoutMs);
  for (;;) {
    if (cancelled_.load()) return TcpResult::Cancelled;
    // Tried before any wait, so data already received is returned even with a time-out of 0. Ask
    // for at least one byte: with size 0 recv returns 0, which is taken as Closed.
    ssize_t n = recv(fd_, buffer, size, MSG_DONTWAIT);
    if (n > 0) {
      got = size_t(n);
      return TcpResult::Ok;
    }
    if (n == 0) {
      error = "the connection was closed by the peer";
      return TcpResult::Closed;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errnoText("recv", errno);
      return TcpResult::Error;
    }
    TcpResult result = TcpResult::Ok;
    if (!waitFor(POLLIN, deadline.remainingMs(), result, error)) return result;
  }
}

// Repeats ReadSome with the time still left: if 60 of 100 bytes come after 400 ms of a 1000 ms
// limit, the other 40 have 600 ms. On failure the buffer may hold a part, whose length is not
// reported. A size of 0 gives Ok without touching the socket.
TcpResult TcpSocket::ReadExact(void* buffer, size_t size, uint32_t timeoutMs, std::string& error) {
  Deadline deadline(timeoutMs);
  auto* at = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    size_t got = 0;
    int left = deadline.remainingMs();
    TcpResult result = ReadSome(at, size, got, left < 0 ? UINT32_MAX : uint32_t(left), error);
    if (result != TcpResult::Ok) return result;
    at += got;
    size -= got;
  }
  return TcpResult::Ok;
}

TcpResult TcpSocket::WriteAll(const void* data, size_t size, uint32_t timeoutMs, std::string& error) {
  if (fd_ < 0) {
    error = "not connected";
    return TcpResult::Error;
  }
  Deadline deadline(timeoutMs);
  const auto* at = static_cast<const uint8_t*>(data);
  while (size > 0) {
    if (cancelled_.load()) return TcpResult::Cancelled;
    // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
    // SIGPIPE, which would end the process by default.
    ssize_t n = send(fd_, at, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      at += n;
      size -= size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errnoText("send", errno);
      return errno == EPIPE || errno == ECONNRESET ? TcpResult::Closed : TcpResult::Error;
    }
    TcpResult result = TcpResult::Ok;
    // The send buffer is full; sleep until the peer has taken some of it. After a failure here,
    // part of the data may already have been sent.
    if (!waitFor(POLLOUT, deadline.remainingMs(), result, error)) return result;
  }
  return TcpResult::Ok;
}
