/*
 * Lets a second process of the same user find the running one and hand it a message. TInstanceLock
 * decides who is first through flock; TInstanceListener then owns a socket and a thread that takes
 * fixed 24-byte messages, checks them and posts them to a message target. PostToRunningInstance is
 * the sending end. An eventfd wakes the thread from its waits, so Stop can join it before closing
 * the descriptors.
 */
#include "platform/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/TextCodec.h"

namespace {

constexpr size_t kMessageBytes = 24;

// Lowest byte first, whatever the machine's order: 0x0102 is written as 02 01 and six zero bytes.
void putLe(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t getLe(const uint8_t* p) {
  uint64_t v = 0;
  // Widened before the shift, because a byte promotes to int and shifts of 32 and more would be
  // undefined there.
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// False when the path and its closing NUL do not fit sun_path, so a long path is refused and not
// cut short.
bool socketAddress(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Waits for the events on fd, or until stopFd is readable; false on time-out, stop or error.
bool waitFor(int fd, short events, int stopFd, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
  // A negative stopFd means there is no stop signal, and just the first entry is polled.
  const nfds_t count = stopFd >= 0 ? 2 : 1;
  for (;;) {
    const int r = ::poll(fds, count, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    // Stop wins over data that is ready at the same time.
    if (count == 2 && (fds[1].revents & POLLIN) != 0) return false;
    // A hang-up or error counts as ready, so the caller's next recv or send finds out what
    // happened.
    return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
  }
}

// A stream may deliver the message in pieces, so it loops until size bytes are in; the time-out
// applies to each wait. A peer that closes early makes recv return 0, which fails the read.
bool readAll(int fd, uint8_t* buffer, size_t size, int stopFd, int timeoutMs) {
  size_t done = 0;
  while (done < size) {
    if (!waitFor(fd, POLLIN, stopFd, timeoutMs)) return false;
    const ssize_t n = ::recv(fd, buffer + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int connectTo(const std::filesystem::path& path) {
  sockaddr_un address;
  if (!socketAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::filesystem::path RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime, ec)) return runtime;
  return "/tmp";
}

TInstanceLock::TInstanceLock(const std::filesystem::path& folder, std::string_view name) {
  const std::filesystem::path path = folder / (GbkUpperAscii(name) + ".lock");
  // O_NOFOLLOW makes the open fail when the lock's name is a symbolic link; O_CLOEXEC keeps the
  // lock from passing to programs started with exec.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    DebugOutput("instance lock: cannot open " + path.string() + ": " + std::strerror(errno));
    return;
  }
  int r;
  // LOCK_NB returns at once when another process holds the lock, which leaves Created() false.
  do r = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  created_ = r == 0;
}

TInstanceLock::~TInstanceLock() {
  // The file itself stays, so later processes lock the same file.
  if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

// Folder "/tmp", name "chan" and uid 1000 give "/tmp/chan-1000/socket".
std::filesystem::path InstanceSocketPath(const std::filesystem::path& folder, std::string_view channelName) {
  const std::filesystem::path dir = folder / (std::string(channelName) + "-" + std::to_string(::getuid()));
  return dir / "socket";
}

TInstanceListener::~TInstanceListener() { Stop(); }

bool TInstanceListener::Listen(const std::filesystem::path& socketPath, MessageTargetHandle target,
                               std::set<uint32_t> allowed, std::string& error) {
  // Calling Listen again replaces the earlier socket and thread.
  Stop();
  const std::filesystem::path dir = socketPath.parent_path();
  // Makes one level, so the folder above has to exist; a folder left from an earlier run is
  // accepted and checked next.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  // The folder must be ours and private, or another user could stand in for the socket.
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link is not taken for a folder.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    error = dir.string() + " is not a folder of this user";
    return false;
  }
  // Mode 0755 leaves 055 under the mask and is tightened to 0700; 0700 leaves 0 and needs no
  // change.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    error = "cannot make " + dir.string() + " private";
    return false;
  }
  // A successful connect proves that someone is listening. The probe closes without sending, which
  // the other listener drops as an incomplete message.
  if (const int live = connectTo(socketPath); live >= 0) {
    ::close(live);
    error = "another client already listens on " + socketPath.string();
    return false;
  }
  ::unlink(socketPath.c_str());  // a socket left by a client that ended without cleaning up
  sockaddr_un address;
  if (!socketAddress(socketPath, address)) {
    error = "socket path too long: " + socketPath.string();
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(socketPath.c_str(), 0700) != 0 || ::listen(fd, 8) != 0) {
    error = "cannot listen on " + socketPath.string() + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stopFd_ < 0) {
    error = "no event descriptor";
    ::close(fd);
    return false;
  }
  // The members are set before the thread starts, as acceptLoop reads them without a lock.
  fd_ = fd;
  path_ = socketPath;
  target_ = target;
  allowed_ = std::move(allowed);
  thread_ = std::thread([this] { acceptLoop(); });
  return true;
}

// The order matters: wake the thread, join it, then close what it was using. A second call finds
// fd_ at -1 and returns.
void TInstanceListener::Stop() {
  if (fd_ < 0) return;
  const uint64_t one = 1;
  // acceptLoop never reads this count, so the eventfd stays readable and ends a wait for a
  // connection or for message bytes alike.
  [[maybe_unused]] ssize_t w = ::write(stopFd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
  ::close(stopFd_);
  ::unlink(path_.c_str());
  fd_ = stopFd_ = -1;
}

void TInstanceListener::acceptLoop() {
  for (;;) {
    // No time-out here; an idle listener sleeps until a connection or Stop.
    if (!waitFor(fd_, POLLIN, stopFd_, -1)) return;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
      DebugOutput("instance channel: a peer of another user was refused");
      ::close(client);
      continue;
    }
    uint8_t bytes[kMessageBytes];
    // Connections are served one after another, so a client that sends nothing is given up after
    // 2000 ms.
    const bool read = readAll(client, bytes, sizeof bytes, stopFd_, 2000);
    ::close(client);
    if (!read) continue;
    const uint64_t msg = getLe(bytes), w = getLe(bytes + 8), l = getLe(bytes + 16);
    // The range is tested before narrowing: 0x100000001 would otherwise pass as message 1.
    if (msg > UINT32_MAX || !allowed_.contains(static_cast<uint32_t>(msg)) || w != 0 || l != 0) {
      DebugOutput("instance channel: message " + std::to_string(msg) + " refused");
      continue;
    }
    PostMessageTo(target_, static_cast<uint32_t>(msg), 0, 0);
  }
}

bool PostToRunningInstance(const std::filesystem::path& socketPath, const TInstanceMessage& message, int timeoutMs) {
  const int fd = connectTo(socketPath);
  if (fd < 0) return false;
  uint8_t bytes[kMessageBytes];
  putLe(bytes, message.Msg);
  putLe(bytes + 8, message.WParam);
  putLe(bytes + 16, message.LParam);
  size_t done = 0;
  while (done < sizeof bytes) {
    if (!waitFor(fd, POLLOUT, -1, timeoutMs)) break;
    // MSG_NOSIGNAL turns a closed peer into an error return in place of SIGPIPE, which would by
    // default end the process.
    const ssize_t n = ::send(fd, bytes + done, sizeof bytes - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The listener closes once it has read the message.
  uint8_t ignored;
  // End of file also makes the socket readable, so this waits for that close, up to timeoutMs. Its
  // outcome does not change the return value.
  if (done == sizeof bytes && waitFor(fd, POLLIN, -1, timeoutMs)) {
    [[maybe_unused]] ssize_t n = ::recv(fd, &ignored, 1, 0);
  }
  ::close(fd);
  return done == sizeof bytes;
}
