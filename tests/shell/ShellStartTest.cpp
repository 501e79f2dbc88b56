// The start of the program: the browser engine's folder, the instance lock, the one-client
// rule between two real processes, and the messages the running client takes from outside.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "shell/Main.h"
#include "shell/MainForm.h"
#include "tests/support/LogFolder.h"
#include "tests/support/LoopbackPeers.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

TEST(BrowserRoot, TheLaunchersOwnFolderOrTheOneAbove) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/game/krt/korvath", "/opt/game/"},
      {"/opt/game/krt/PXN.EXE", "/opt/game/krt/"},
      {"/opt/game/krt/pxn.exe", "/opt/game/krt/"},
      {"/opt/game/krt/PXN", "/opt/game/"},
      {"/opt/game/krt/xPXN.EXE", "/opt/game/"},
      {"/korvath", "/"},
      {"/PXN.EXE", "/"},
  };
  for (const auto& [exe, root] : cases) EXPECT_EQ(BrowserRootDirOf(exe), root) << exe;
  std::string own;
  GetBrowserRootDir(own);
  EXPECT_EQ(own.back(), '/');
}

// Sets XDG_RUNTIME_DIR to a fresh folder while alive.
struct RuntimeDir {
  RuntimeDir() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) saved = old, hadOld = true;
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  }
  ~RuntimeDir() {
    if (hadOld)
      ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  TTempFolder dir;
  std::string saved;
  bool hadOld = false;
};

TEST(InstanceLock, OneHolderAtATime) {
  RuntimeDir runtime;
  EXPECT_EQ(RuntimeFolder(), runtime.dir.Path());
  {
    TInstanceLock first(RuntimeFolder(), "korvath");
    EXPECT_TRUE(first.Created());
    EXPECT_TRUE(std::filesystem::exists(runtime.dir.Path() / "KORVATH.lock"));
    TInstanceLock second(RuntimeFolder(), "Korvath");
    EXPECT_FALSE(second.Created());
  }
  TInstanceLock again(RuntimeFolder(), "korvath");
  EXPECT_TRUE(again.Created());
}

// Counts the messages a listener posts.
class Target : public VMsgObject {
 public:
  Target() {
    for (uint32_t m : {0xA002u, 0xA005u, 0xA00Au, 0xA003u}) SetMessageHandler(m, [this, m](WParam, LParam) {
        received.push_back(m);
      });
  }
  std::vector<uint32_t> received;
};

int connectRaw(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(InstanceChannel, OnlyTheAllowedMessagesWithoutParametersArePosted) {
  RuntimeDir runtime;
  Target target;
  TInstanceListener listener;
  const std::filesystem::path path = InstanceSocketPath(RuntimeFolder(), "KRT Program ClassName");
  std::string error;
  ASSERT_TRUE(listener.Listen(path, target.Handle(), {0xA002, 0xA005, 0xA00A}, error)) << error;

  // The socket sits alone in a folder only its user may enter.
  struct stat st {};
  ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);

  // A second client cannot take the socket over while the first listens.
  TInstanceListener other;
  EXPECT_FALSE(other.Listen(path, target.Handle(), {0xA005}, error));

  struct Case {
    TInstanceMessage message;
    bool posted;
  };
  const std::vector<Case> cases = {
      {{0xA005, 0, 0}, true}, {{0xA002, 0, 0}, true}, {{0xA00A, 0, 0}, true},
      {{0xA003, 0, 0}, false},  // closing is no message from outside
      {{0xA005, 1, 0}, false},  {{0xA005, 0, 7}, false},
      {{0x1A005, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.Msg);
    target.received.clear();
    EXPECT_TRUE(PostToRunningInstance(path, c.message));
    PumpFor(30);
    EXPECT_EQ(target.received, c.posted ? std::vector<uint32_t>{c.message.Msg} : std::vector<uint32_t>{});
  }
  // A peer that sends half a message and goes is dropped without a post.
  target.received.clear();
  const int fd = connectRaw(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "\x05\xA0\0\0", 4), 4);
  ::close(fd);
  PumpFor(30);
  EXPECT_TRUE(target.received.empty());

  listener.Stop();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(PostToRunningInstance(path, {0xA005, 0, 0}));
}

TEST(InstanceChannel, ASocketLeftBehindIsTakenOver) {
  RuntimeDir runtime;
  const std::filesystem::path path = InstanceSocketPath(RuntimeFolder(), "KRT Program ClassName");
  std::filesystem::create_directories(path.parent_path());
  ::chmod(path.parent_path().c_str(), 0755);
  {
    // Bound, never listened on, then left: as a client that ended without cleaning up.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  Target target;
  TInstanceListener listener;
  std::string error;
  ASSERT_TRUE(listener.Listen(path, target.Handle(), {0xA005}, error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // made private again
  EXPECT_TRUE(PostToRunningInstance(path, {0xA005, 0, 0}));
  PumpFor(30);
  EXPECT_EQ(target.received, std::vector<uint32_t>{0xA005});
}

// The further process: this test binary started again with the child's test only.
// Exit code 10: it would run as a client; 20: it asked the running one and ended.
TEST(InstanceChild, Run) {
  const char* mode = std::getenv("KORVATH_INSTANCE_CHILD");
  if (mode == nullptr) GTEST_SKIP() << "only as the further process of the two-process tests";
  TInstanceLock lock(RuntimeFolder(), "test_shell");
  const bool run = ApplySingleInstanceRule(std::string(mode) == "1", lock.Created());
  std::fflush(stderr);
  ::_exit(run ? 10 : 20);
}

struct ChildResult {
  int exitCode = -1;
  std::string output;
};

ChildResult runChild(const std::string& isOnlyOne, const std::filesystem::path& outputFile) {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  exe[n] = 0;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("KORVATH_INSTANCE_CHILD=" + isOnlyOne);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=InstanceChild.Run";
  char* argv[] = {exe, filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int r = ::posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return {};
  ChildResult result;
  // The child's post reaches this process's listener thread; the GUI queue is run meanwhile.
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    PumpFor(10);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream in(outputFile);
  std::stringstream s;
  s << in.rdbuf();
  result.output = s.str();
  return result;
}

TEST(SingleInstance, TwoRealProcesses) {
  TLogFolder logs;
  RuntimeDir runtime;
  // The running client: a form (without a window) that listens on the per-user socket.
  std::optional<TInstanceLock> lock;
  lock.emplace(RuntimeFolder(), "test_shell");
  ASSERT_TRUE(lock->Created());
  std::vector<std::string> calls;
  TMainFormServices services;
  services.WithWindow = false;
  services.CreateLogin = [] {
    struct NoLogin : ILoginScene {
      void SetOnFinish(TSceneFinishEvent) override {}
      void Start() override {}
      bool Succeeded() const override { return false; }
      TtagMainServerData MainServerData() const override { return {}; }
    };
    return std::unique_ptr<ILoginScene>(new NoLogin);
  };
  services.RestoreForm = [&] { calls.push_back("restore"); };
  services.CreateSound = services.FreeSound = services.SetHandCursor = [] {};
  auto form = std::make_unique<TfrmMain>(services);
  DispatchMessages();

  // IsOnlyOne 1: the further process asks the running one to come up and ends.
  ChildResult second = runChild("1", logs.Path() / "child1.txt");
  EXPECT_EQ(second.exitCode, 20) << second.output;
  PumpUntil([&] { return !calls.empty(); }, 2000);
  EXPECT_EQ(calls, std::vector<std::string>{"restore"});
  EXPECT_EQ(second.output.find("MessageBox"), std::string::npos);

  // IsOnlyOne 0: the notice, then it runs beside the first.
  calls.clear();
  ChildResult beside = runChild("0", logs.Path() / "child0.txt");
  EXPECT_EQ(beside.exitCode, 10) << beside.output;
  EXPECT_NE(beside.output.find(GbkToUtf8(TwoInstancesNoticeText())), std::string::npos) << beside.output;
  PumpFor(30);
  EXPECT_TRUE(calls.empty());

  // IsOnlyOne 1 without a running client: the lock is free, so it runs.
  form.reset();
  lock.reset();
  ChildResult alone = runChild("1", logs.Path() / "child2.txt");
  EXPECT_EQ(alone.exitCode, 10) << alone.output;
}

}  // namespace
