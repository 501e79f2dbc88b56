/*
 * Checks the program's path, hands posix_spawn an argument vector and this process's environment,
 * and leaves a detached thread per child to collect its exit status, which is discarded.
 */
#include "platform/Process.h"

#include <sys/wait.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

struct FileActions {
  posix_spawn_file_actions_t actions;
  bool ok;
  FileActions() : ok(posix_spawn_file_actions_init(&actions) == 0) {}
  ~FileActions() {
    // Only a list that was initialised may be destroyed.
    if (ok) posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

bool SpawnProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder, std::string& error) {
  struct stat st {};
  if (program.empty() || stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      access(program.c_str(), X_OK) != 0) {
    error = "not an executable file: " + program.string();
    return false;
  }
  FileActions actions;
  if (!actions.ok) return error = "out of memory", false;
  if (!workingFolder.empty() &&
      posix_spawn_file_actions_addchdir_np(&actions.actions, workingFolder.c_str()) != 0)
    return error = "out of memory", false;

  // argv needs writable, null-terminated strings, so it points into name and copies; both must
  // stay alive and unchanged until posix_spawn returns.
  std::string name = program.string();
  std::vector<char*> argv;
  argv.push_back(name.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns the error number itself, so the message is built from rc and not from
  // errno.
  int rc = posix_spawn(&pid, program.c_str(), &actions.actions, nullptr, argv.data(), environ);
  if (rc != 0) {
    error = std::string("cannot start ") + name + ": " + std::strerror(rc);
    return false;
  }
  // Nobody waits for the child; this reaps it so it never stays behind as a zombie.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child ends; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

void EndProcessNow(int exitCode) { _exit(exitCode); }
