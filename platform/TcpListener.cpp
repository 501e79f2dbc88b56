/*
 * Opens one non-blocking listening socket and hands out its peers as TcpSocket objects. Listen
 * must succeed before Accept, which sleeps in poll on the socket and on an eventfd together.
 * Cancel sets a flag and then makes the eventfd readable, so a waiting Accept wakes and finds the
 * flag set.
 */
#include "platform/TcpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

TcpListener::TcpListener() : cancelFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpListener::~TcpListener() {
  if (fd_ >= 0) close(fd_);
  if (cancelFd_ >= 0) close(cancelFd_);
}

bool TcpListener::Listen(uint16_t port, std::string& error) {
  if (fd_ >= 0) {
    error = "already listening";
    return false;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errnoText("socket", errno);
    return false;
  }
  const int one = 1;
  // Lets the port be bound again while connections of an earlier run are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  // For port 0 the system picks the number, and getsockname reads back which one it was.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = errnoText("listen on 127.0.0.1", errno);
    close(fd);
    return false;
  }
  // Set only after all steps succeeded, so Listen can be tried again after a failure.
  fd_ = fd;
  port_ = ntohs(address.sin_port);
  return true;
}

TcpResult TcpListener::Accept(std::unique_ptr<TcpSocket>& peer, uint32_t timeoutMs, std::string& error) {
  if (fd_ < 0) {
    error = "not listening";
    return TcpResult::Error;
  }
  // poll takes a signed int: UINT32_MAX becomes -1 (no limit), 3000000000 is capped at INT32_MAX,
  // and 500 stays 500.
  const int waitMs = timeoutMs == UINT32_MAX ? -1 : timeoutMs > INT32_MAX ? INT32_MAX : int(timeoutMs);
  for (;;) {
    if (cancelled_.load()) return TcpResult::Cancelled;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
    const int n = poll(fds, 2, waitMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errnoText("poll", errno);
      return TcpResult::Error;
    }
    // Checked before the time-out and before accept4, so a cancelled listener takes no further
    // peer.
    if (cancelled_.load()) return TcpResult::Cancelled;
    if (n == 0) return TcpResult::Timeout;
    const int client = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
      // The peer may have gone again before it was taken; wait for the next one.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR) continue;
      error = errnoText("accept", errno);
      return TcpResult::Error;
    }
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peer = std::make_unique<TcpSocket>(client);
    return TcpResult::Ok;
  }
}

void TcpListener::Cancel() {
  if (cancelled_.exchange(true)) return;
  // The count is never read back, so the eventfd stays readable and wakes every thread waiting in
  // Accept.
  uint64_t one = 1;
  if (cancelFd_ >= 0) (void)!write(cancelFd_, &one, sizeof one);
}
