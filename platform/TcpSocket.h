#pragma once
// A TCP client socket whose every wait (name lookup, connect, read, write) has a time-out
// and can be cut short from another thread with Cancel. One thread may read while another
// writes; Cancel is safe from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

enum class TcpResult { Ok, Timeout, Closed, Cancelled, Error };

class TcpSocket {
 public:
  TcpSocket();
  // Takes over a connected socket (one a listener accepted); closed when this is freed.
  explicit TcpSocket(int connectedFd);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Every wait of this socket, now and later, returns TcpResult::Cancelled.
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }

  // Resolves host (a numeric address at once, a name on a helper thread so that Cancel is
  // never held up by the resolver) and connects, all within timeoutMs. On failure error
  // says why.
  TcpResult Connect(const std::string& host, uint16_t port, uint32_t timeoutMs, std::string& error);

  // Waits up to timeoutMs (UINT32_MAX: until data, end of stream or Cancel) and reads what
  // is there, at most size bytes. Ok with got > 0, or Closed at the end of the stream.
  TcpResult ReadSome(void* buffer, size_t size, size_t& got, uint32_t timeoutMs, std::string& error);
  // Exactly size bytes within timeoutMs in all.
  TcpResult ReadExact(void* buffer, size_t size, uint32_t timeoutMs, std::string& error);
  // All of the bytes within timeoutMs in all.
  TcpResult WriteAll(const void* data, size_t size, uint32_t timeoutMs, std::string& error);

 private:
  // Waits for events on the socket or the cancel signal; false with result set otherwise.
  bool waitFor(short events, int timeoutMs, TcpResult& result, std::string& error);

  int fd_ = -1;
  int cancelFd_ = -1;  // an eventfd that Cancel signals
  std::atomic<bool> cancelled_{false};
};
