#pragma once
// Test peers on 127.0.0.1 with ports the OS picks: a server that speaks the link's framing,
// check value and cipher, SOCKS 4/5 proxies that relay to it (or refuse), and peers that
// misbehave. Each is started and stopped by its test; every wait inside is bounded.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/PacketCipher.h"
#include "protocol/ClientLogon.h"  // LogonKeyList, the server's side of the logon

// One accepted client; the calls give up after their time-out or when the peer stops.
class PeerConnection {
 public:
  PeerConnection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
  bool ReadExact(void* buffer, size_t size, int timeoutMs = 5000);
  bool ReadByte(uint8_t& b, int timeoutMs = 5000) { return ReadExact(&b, 1, timeoutMs); }
  // Some bytes (appended), or false on end of stream, error, stop or time-out.
  bool ReadSome(std::string& out, int timeoutMs);
  bool WriteAll(std::string_view bytes);
  // Blocks until the other side closes (or the peer stops, or timeoutMs).
  void WaitForClose(int timeoutMs);
  int Fd() const { return fd_; }

 private:
  bool wait(short events, int timeoutMs);
  int fd_;
  const std::atomic<bool>& stopping_;
};

// A listener whose every accepted client is served on its own thread.
class LoopbackPeer {
 public:
  using Serve = std::function<void(PeerConnection&)>;
  explicit LoopbackPeer(Serve serve);
  virtual ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  uint16_t Port() const { return port_; }
  int Accepted() const { return accepted_.load(); }
  // Closes the listener and every client, and joins the threads.
  void Stop();

 protected:
  std::atomic<bool> stopping_{false};

 private:
  void acceptLoop();

  Serve serve_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<int> clientFds_;
  std::list<std::thread> clients_;
};

// A port on which nothing listens (bound, then closed again).
uint16_t UnusedLoopbackPort();

// A received frame as the server sees it: id, text and whether the check value matched.
struct TServerFrame {
  uint8_t PackID = 0;
  std::string Text;
  bool CheckOk = false;
};

// Reads the client's frames and can send it frames, plain or enciphered after the flag.
class FrameServer : public LoopbackPeer {
 public:
  FrameServer();
  ~FrameServer() override { Stop(); }

  // Waits up to timeoutMs until count frames have arrived in all.
  bool WaitForFrames(size_t count, int timeoutMs = 5000);
  std::vector<TServerFrame> Frames();
  // Waits for a connected client, then writes the four length digits and flagAndText.
  bool SendText(std::string_view flagAndText, int timeoutMs = 5000);
  // "1111" followed by text enciphered with state (which advances).
  bool SendEnciphered(std::string_view text, TCipherState& state);
  // Raw bytes to the client.
  bool SendRaw(std::string_view bytes, int timeoutMs = 5000);
  // Closes the client's connection.
  void DropClient();

 private:
  void serve(PeerConnection& c);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TServerFrame> frames_;
  PeerConnection* client_ = nullptr;
};

// "%04X" of the length, then the text: a frame as servers send it.
std::string ServerFrame(std::string_view flagAndText);

enum class TProxyMode { Relay, Refuse, Silent };

struct TProxyRequest {
  std::string Host;  // as the client asked for it (address text or name)
  uint16_t Port = 0;
  std::string User;      // SOCKS 4 user id or SOCKS 5 user name
  std::string Password;  // SOCKS 5 only
};

// A SOCKS 4 (with 4a names) or SOCKS 5 proxy relaying to 127.0.0.1:<requested port>.
// With a user and password set, a SOCKS 5 client must log on with them.
class SocksProxy : public LoopbackPeer {
 public:
  SocksProxy(int version, TProxyMode mode, std::string user = {}, std::string password = {});
  ~SocksProxy() override { Stop(); }
  std::vector<TProxyRequest> Requests();

 private:
  void serve(PeerConnection& c);
  bool socks4(PeerConnection& c, TProxyRequest& request);
  bool socks5(PeerConnection& c, TProxyRequest& request);
  void relay(PeerConnection& c, uint16_t port);

  int version_;
  TProxyMode mode_;
  std::string user_, password_;
  std::mutex mutex_;
  std::vector<TProxyRequest> requests_;
};

// Sends these bytes to every client, then closes (cut) or keeps it open without a word.
class ScriptedPeer : public LoopbackPeer {
 public:
  ScriptedPeer(std::string bytes, bool closeAfter);
  ~ScriptedPeer() override { Stop(); }
};

// Accepts and then neither reads nor writes, until stopped.
class DeafPeer : public LoopbackPeer {
 public:
  DeafPeer();
  ~DeafPeer() override { Stop(); }
};

// A listener whose queue is full, so that further connects hang in the handshake.
class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;
  uint16_t Port() const { return port_; }

 private:
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::vector<int> fillers_;
};

// Writes frames of the given text as fast as the client takes them, up to limitBytes,
// and notes when the client has stopped taking them for stallMs.
class FloodPeer : public LoopbackPeer {
 public:
  FloodPeer(std::string frame, size_t limitBytes, int stallMs);
  ~FloodPeer() override { Stop(); }
  size_t BytesSent() const { return sent_.load(); }
  bool Stalled() const { return stalled_.load(); }

 private:
  std::atomic<size_t> sent_{0};
  std::atomic<bool> stalled_{false};
};

// Runs the GUI thread's queue until done() holds or timeoutMs has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the queue for about ms milliseconds.
void PumpFor(int ms);
