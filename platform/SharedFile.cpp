#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <random>

namespace {

std::string errnoText(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// Closes a descriptor (which also drops its flock) when the scope ends.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

int lockRetrying(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// Opens never wait: O_NONBLOCK keeps a FIFO in a file's place from hanging the caller (it
// is then refused as not a regular file); regular files ignore the flag.

// A symbolic link is followed, so the rename replaces the file it names, not the link.
std::filesystem::path target(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    auto resolved = std::filesystem::canonical(path, ec);
    if (!ec) return resolved;
  }
  return path;
}

// Reads from the current offset to the end; false on a read error or when more than
// maxBytes arrive (the file grew after its size was checked).
bool readAll(int fd, uint64_t expected, uint64_t maxBytes, std::string& out) {
  out.clear();
  out.reserve(static_cast<size_t>(expected));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (out.size() + static_cast<uint64_t>(n) > maxBytes) {
      errno = EFBIG;
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp";

std::string temporaryName(const std::filesystem::path& path) {
  static std::atomic<uint32_t> counter{0};
  thread_local std::mt19937 random(std::random_device{}());
  return path.filename().string() + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random() % 1000000);
}

// The process id in a temporary name made by temporaryName for file name, else nullopt.
std::optional<pid_t> temporaryOwner(std::string_view candidate, std::string_view name) {
  if (candidate.substr(0, name.size()) != name) return std::nullopt;
  candidate.remove_prefix(name.size());
  if (candidate.substr(0, kTemporaryMark.size()) != kTemporaryMark) return std::nullopt;
  candidate.remove_prefix(kTemporaryMark.size());
  pid_t owner = 0;
  const char* end = candidate.data() + candidate.size();
  const char* p = candidate.data();
  for (int part = 0; part < 3; ++part) {
    uint64_t number = 0;
    const auto [next, ec] = std::from_chars(p, end, number);
    if (ec != std::errc() || next == p) return std::nullopt;
    if (part == 0) {
      if (number == 0 || number > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
      owner = static_cast<pid_t>(number);
    }
    p = next;
    if (part < 2 && (p == end || *p++ != '-')) return std::nullopt;
  }
  if (p != end) return std::nullopt;
  return owner;
}

// A rewrite killed between writing its temporary file and the rename leaves the temporary
// behind. Under the file's exclusive lock, the temporaries of processes that are gone go.
// A live process (this one included) may still be writing its own; an id taken over by a
// new process keeps its file, which is the safe side.
void removeStaleTemporaries(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::optional<pid_t> owner = temporaryOwner(it->path().filename().string(), name);
    if (!owner || *owner == ::getpid()) continue;
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    std::filesystem::remove(it->path(), removeError);
  }
}

// Writes bytes to a new file beside path and renames it over path.
std::optional<std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes,
                                       std::optional<mode_t> mode) {
  const std::filesystem::path tmp = path.parent_path() / temporaryName(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errnoText("cannot create", tmp, errno);
  bool ok = (!mode || ::fchmod(fd, *mode) == 0) && writeAll(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return std::nullopt;
  if (ok) err = errno;
  ::unlink(tmp.c_str());
  return errnoText("cannot write", path, err);
}

}  // namespace

SharedFileText ReadSharedFile(const std::filesystem::path& path, uint64_t maxBytes) {
  SharedFileText result;
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return result;
    result.status = SharedReadStatus::Failed;
    result.error = errnoText("cannot open", path, errno);
    return result;
  }
  struct stat st {};
  if (lockRetrying(fd.get(), LOCK_SH) != 0 || ::fstat(fd.get(), &st) != 0) {
    result.status = SharedReadStatus::Failed;
    result.error = errnoText("cannot lock", path, errno);
    return result;
  }
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
    result.status = SharedReadStatus::Failed;
    result.error = path.string() + ": not a regular file of at most " + std::to_string(maxBytes) + " bytes";
    return result;
  }
  if (!readAll(fd.get(), static_cast<uint64_t>(st.st_size), maxBytes, result.bytes)) {
    result.status = SharedReadStatus::Failed;
    result.error = errnoText("cannot read", path, errno);
    result.bytes.clear();
    return result;
  }
  result.status = SharedReadStatus::Ok;
  return result;
}

std::optional<std::string> RewriteSharedFile(const std::filesystem::path& path, uint64_t maxBytes,
                                             const SharedFileEdit& edit) {
  return ChangeSharedFile(path, maxBytes, [&](const std::optional<std::string>& current) {
    std::optional<std::string> next = edit(current);
    if (!next) return SharedFileChange{};
    return SharedFileChange{SharedFileChange::Action::Replace, std::move(*next)};
  });
}

std::optional<std::string> ChangeSharedFile(const std::filesystem::path& requested, uint64_t maxBytes,
                                            const SharedFileChangeEdit& edit) {
  const std::filesystem::path path = target(requested);
  // A writer that waited for the lock may find the file replaced by the one it waited for;
  // it then locks the new file. The bound only guards against a file replaced without end.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    bool created = false;
    Fd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT) {
      fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      created = fd.get() >= 0;
      if (fd.get() < 0 && errno == EEXIST) continue;
    }
    if (fd.get() < 0) return errnoText("cannot open", path, errno);
    if (lockRetrying(fd.get(), LOCK_EX) != 0) return errnoText("cannot lock", path, errno);

    struct stat locked {}, now {};
    if (::fstat(fd.get(), &locked) != 0) return errnoText("cannot stat", path, errno);
    if (::stat(path.c_str(), &now) != 0 || now.st_ino != locked.st_ino || now.st_dev != locked.st_dev) continue;
    if (!S_ISREG(locked.st_mode) || static_cast<uint64_t>(locked.st_size) > maxBytes)
      return path.string() + ": not a regular file of at most " + std::to_string(maxBytes) + " bytes";

    // A file that is still empty because this call (or another that failed) just created
    // it counts as missing.
    std::optional<std::string> current;
    if (!created || locked.st_size > 0) {
      current.emplace();
      if (!readAll(fd.get(), static_cast<uint64_t>(locked.st_size), maxBytes, *current))
        return errnoText("cannot read", path, errno);
    }
    const SharedFileChange change = edit(current);
    const bool replace = change.action == SharedFileChange::Action::Replace;
    std::optional<std::string> error;
    if (change.action == SharedFileChange::Action::Remove) {
      removeStaleTemporaries(path);
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errnoText("cannot remove", path, errno);
      return std::nullopt;
    }
    if (replace && change.bytes.size() > maxBytes) {
      // What the file's own reader would refuse is never written; the old file stays.
      error = path.string() + ": " + std::to_string(change.bytes.size()) + " bytes to write, more than the " +
              std::to_string(maxBytes) + " the file may hold; the file is kept";
    } else if (replace) {
      removeStaleTemporaries(path);
      error = replaceFile(path, change.bytes, created ? std::nullopt : std::optional<mode_t>(locked.st_mode & 07777));
    }
    // Leave nothing behind when a file this call created did not get its content.
    if (created && (!replace || error)) ::unlink(path.c_str());
    return error;
  }
  return path.string() + ": the file keeps being replaced";
}

std::optional<std::string> AppendToSharedFile(const std::filesystem::path& path, std::string_view bytes,
                                              uint64_t restartAbove) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) return errnoText("cannot open", path, errno);
  if (lockRetrying(fd.get(), LOCK_EX) != 0) return errnoText("cannot lock", path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errnoText("cannot stat", path, errno);
  if (static_cast<uint64_t>(st.st_size) > restartAbove && ::ftruncate(fd.get(), 0) != 0)
    return errnoText("cannot empty", path, errno);
  if (!writeAll(fd.get(), bytes)) return errnoText("cannot write", path, errno);
  return std::nullopt;
}
