#pragma once
// One client per user at a time: a lock file taken with flock, and a per-user Unix socket
// on which the running client takes a few posted messages from a further process of the
// same user. Both live in $XDG_RUNTIME_DIR (else /tmp).
//
// The socket is a private folder's only entry (0700), and every peer's uid is checked
// with SO_PEERCRED: another user can neither connect nor be heard.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/MessageLoop.h"

// $XDG_RUNTIME_DIR when it names a folder, else /tmp.
std::filesystem::path RuntimeFolder();

// An exclusive flock on "<folder>/<NAME>.lock" (the name upper-cased); held until the object
// goes. Created() is true when this process took it, false when another process holds it.
class TInstanceLock {
 public:
  TInstanceLock(const std::filesystem::path& folder, std::string_view name);
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;
  bool Created() const { return created_; }

 private:
  int fd_ = -1;
  bool created_ = false;
};

// One posted message as it travels on the socket: three little-endian 64-bit values.
struct TInstanceMessage {
  uint32_t Msg = 0;
  uint64_t WParam = 0;
  uint64_t LParam = 0;
};

// The socket's path for a channel name: "<folder>/<name>-<uid>/socket", the folder made 0700.
std::filesystem::path InstanceSocketPath(const std::filesystem::path& folder, std::string_view channelName);

// The running client's side: accepts one message per connection and posts it to target
// when its number is allowed and both parameters are 0; anything else, and any peer of
// another uid, is logged to the debugger output and dropped.
class TInstanceListener {
 public:
  TInstanceListener() = default;
  ~TInstanceListener();
  TInstanceListener(const TInstanceListener&) = delete;
  TInstanceListener& operator=(const TInstanceListener&) = delete;

  // False with error set when the socket cannot be made, or a live client already owns it.
  bool Listen(const std::filesystem::path& socketPath, MessageTargetHandle target, std::set<uint32_t> allowed,
              std::string& error);
  void Stop();
  bool Listening() const { return fd_ >= 0; }

 private:
  void acceptLoop();

  int fd_ = -1;
  int stopFd_ = -1;
  std::filesystem::path path_;
  MessageTargetHandle target_ = 0;
  std::set<uint32_t> allowed_;
  std::thread thread_;
};

// The further process's side: true when a client listened on the path and took the message.
bool PostToRunningInstance(const std::filesystem::path& socketPath, const TInstanceMessage& message,
                           int timeoutMs = 2000);
