// korvath-practice-server [--folder DIR] [--port N] [--halls N] [--script FILE]
// Serves the client on 127.0.0.1 until SIGINT or SIGTERM: writes the chosen ports into
// DIR/Y_LocalCfg.vol (default: the current folder), then prints "ready PORT" on stdout.
// What it sends and receives goes to stderr.
// korvath-practice-server [--folder DIR] --main-server HOST:PORT
// Only writes that main server into DIR/Y_LocalCfg.vol and ends.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/TextCodec.h"
#include "tools/practice-server/PracticeServer.h"

namespace {

bool number(std::string_view text, int& value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--folder DIR] [--port N] [--halls N] [--script FILE]\n"
               "       %s [--folder DIR] --main-server HOST:PORT\n",
               program, program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = ".";
  TPracticeOptions options;
  options.PracticeHall = true;
  options.LeagueMessages = true;
  options.GuidedTable = true;
  options.TableExtras = true;
  int halls = 0;  // 0: the server's default halls
  std::string mainServer;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return usage(argv[0]);
    const std::string_view value = argv[++i];
    int n = 0;
    if (arg == "--folder") {
      folder = std::string(value);
    } else if (arg == "--port" && number(value, n) && n >= 0 && n <= 65535) {
      options.MainPort = static_cast<uint16_t>(n);
    } else if (arg == "--halls" && number(value, n) && n >= 1 && n <= 16) {
      halls = n;
    } else if (arg == "--main-server") {
      mainServer = std::string(value);
    } else if (arg == "--script") {
      std::ifstream in{std::string(value), std::ios::binary};
      if (!in) {
        std::fprintf(stderr, "cannot read the script %s\n", argv[i]);
        return 1;
      }
      std::vector<std::string> skipped;
      options.HallScript = ParseScript(std::string(std::istreambuf_iterator<char>(in), {}), &skipped);
      for (const auto& line : skipped) std::fprintf(stderr, "script %s skipped\n", line.c_str());
    } else {
      return usage(argv[0]);
    }
  }
  if (!mainServer.empty()) {
    const size_t colon = mainServer.rfind(':');
    int port = 0;
    if (colon == std::string::npos || !number(std::string_view(mainServer).substr(colon + 1), port) || port < 1 ||
        port > 65535)
      return usage(argv[0]);
    try {
      WriteMainServerSettings(folder, std::string_view(mainServer).substr(0, colon), static_cast<uint16_t>(port), false);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "practice server: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  for (int h = 1; h <= halls; ++h) options.Halls.push_back({Gbk("练习场") + std::to_string(h), 5 * h, 100, 25});
  options.Log = [](std::string_view line) {
    const std::string shown = GbkToUtf8(line);
    std::fprintf(stderr, "%s\n", shown.c_str());
  };

  // The signals are taken by sigwait below, never by a handler inside a link thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  TPracticeServer server(std::move(options));
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "practice server: %s\n", error.c_str());
    return 1;
  }
  try {
    server.WriteLocalSettings(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "practice server: %s\n", e.what());
    return 1;
  }
  std::printf("ready %u\n", static_cast<unsigned>(server.MainPort()));
  std::fflush(stdout);
  int signal = 0;
  sigwait(&signals, &signal);
  server.Stop();
  return 0;
}
