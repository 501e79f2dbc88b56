#pragma once
// Seed corpus for a fuzz target: the target lists a few valid inputs; before libFuzzer
// reads its corpus folder, the folder named by KORVATH_FUZZ_SEEDS is created and filled.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> FuzzSeeds();

// Some targets change the working folder on their first input (FuzzScratchFolder.h), after
// which libFuzzer would no longer find a corpus, input or artifact folder named relative to
// the folder it was started in: those names are made absolute before libFuzzer reads them.
inline void MakeFuzzPathsAbsolute(int* argc, char*** argv) {
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  const std::string start = std::filesystem::current_path().string() + "/";
  bool artifactPrefix = false;
  texts.assign(*argv, *argv + *argc);
  for (size_t i = 1; i < texts.size(); ++i) {
    std::string& arg = texts[i];
    if (arg.empty()) continue;
    if (arg[0] != '-') {
      if (arg[0] != '/') arg = start + arg;
      continue;
    }
    for (std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir=",
                                  "-merge_control_file=", "-dump_coverage_dir="}) {
      if (arg.compare(0, flag.size(), flag) != 0) continue;
      if (flag == "-artifact_prefix=") artifactPrefix = true;
      if (arg.size() > flag.size() && arg[flag.size()] != '/') arg.insert(flag.size(), start);
    }
  }
  if (!artifactPrefix) texts.push_back("-artifact_prefix=" + start);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = pointers.data();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (argc != nullptr && argv != nullptr) MakeFuzzPathsAbsolute(argc, argv);
  const char* dir = std::getenv("KORVATH_FUZZ_SEEDS");
  if (dir == nullptr || *dir == '\0') return 0;
  std::filesystem::create_directories(dir);
  int n = 0;
  for (const std::string& seed : FuzzSeeds()) {
    std::ofstream out(std::filesystem::path(dir) / ("seed" + std::to_string(n++)), std::ios::binary);
    out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
  }
  return 0;
}
