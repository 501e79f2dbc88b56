// Mounting a picture package of 20,000 entries and finding names in it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/ReaderPackage.h"
#include "tools/writers/PackageWriter.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kEntries = 20000;

// Writes the package to disk once. The folder is a member so that it lives as long as the path
// into it.
struct Package {
  TTempFolder folder;
  std::filesystem::path path;
  Package() {
    std::vector<TPackageEntry> entries;
    for (int i = 0; i < kEntries; ++i) entries.push_back({"pic\\hall\\picture" + std::to_string(i) + ".fhe", "body"});
    path = folder.Write("big.pak", BuildPackage(entries).Bytes);
  }
};

const Package& package() {
  static const Package p;
  return p;
}

void BM_MountPackage(benchmark::State& state) {
  for (auto _ : state) {
    TPkgReader reader(package().path);
    benchmark::DoNotOptimize(reader.Count());
  }
  // Counts entries, not mounts: one mount adds 20,000 items.
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_FindEntry(benchmark::State& state) {
  TPkgReader reader(package().path);
  std::vector<std::string> names;
  // Asks with another case, slash and extension than the stored name: i = 2 gives
  // Pic/Hall/Picture38.png against pic\hall\picture38.fhe. The step of 19 spreads the names up to
  // 999 * 19 = 18981, still below kEntries.
  for (int i = 0; i < 1000; ++i) names.push_back("Pic/Hall/Picture" + std::to_string(i * 19) + ".png");
  size_t i = 0;
  TObjPkgFileInfo info;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader.FindEntry(names[i++ % names.size()], info));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_MountPackage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindEntry);

BENCHMARK_MAIN();
