#pragma once
// A TCP listener on the loopback address only, so nothing outside this machine reaches it.
// Accepting waits with a time-out and Cancel ends the wait from any thread; every accepted
// peer is a TcpSocket with the same time-outs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/TcpSocket.h"

class TcpListener {
 public:
  TcpListener();
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on 127.0.0.1 at port (0: any free one). False with error set when it cannot.
  bool Listen(uint16_t port, std::string& error);
  // The port listened on, 0 before Listen succeeded.
  uint16_t Port() const { return port_; }

  // Waits up to timeoutMs (UINT32_MAX: until a peer or Cancel) for the next peer.
  TcpResult Accept(std::unique_ptr<TcpSocket>& peer, uint32_t timeoutMs, std::string& error);
  // This and every later Accept returns TcpResult::Cancelled.
  void Cancel();

 private:
  int fd_ = -1;
  int cancelFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> cancelled_{false};
};
