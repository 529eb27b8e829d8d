// The scan of a whole drive: every folder visited, its signature tested and shown on the
// status line. Run: build/linux-release/bench/tci_bench --benchmark_filter=Scan
#include <benchmark/benchmark.h>

#include <string>

#include "folders/walk.h"
#include "install/installation_lookup.h"
#include "support/path.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

// A drive D: shaped like a program folder tree: `fanOut` folders a level, `depth` levels,
// three files in every folder, and one installation at the bottom.
void BuildDrive(fixtures::SandboxPrefix& sandbox, int fanOut, int depth) {
  sandbox.AddDrive('D', "hd");
  std::string deepest = "D:";
  const auto fill = [&](const auto& self, const std::string& folder, int level) -> void {
    sandbox.MakeFolder(folder);
    for (const char* file : {"readme.txt", "Setup.ini", "data.bin"}) {
      sandbox.WriteFile(folder + "\\" + file, "x");
    }
    if (level == depth) {
      deepest = folder;
      return;
    }
    for (int i = 0; i < fanOut; ++i) self(self, folder + "\\Folder" + std::to_string(i), level + 1);
  };
  fill(fill, "D:", 0);
  sandbox.MakeInstallation(deepest + "\\Host");
}

int CountFolder(const char*) { return 0; }

void BM_WalkDrive(benchmark::State& state) {
  fixtures::SandboxPrefix sandbox;
  BuildDrive(sandbox, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int folders = 0;
  for (auto _ : state) folders = WalkFolderTree("D:", CountFolder, 0);
  state.counters["folders"] = folders;
  state.counters["folders/s"] =
      benchmark::Counter(folders, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WalkDrive)->Args({8, 4})->Unit(benchmark::kMillisecond);

void BM_ScanDrive(benchmark::State& state) {
  fixtures::SandboxPrefix sandbox;
  BuildDrive(sandbox, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Path candidate = "";
  for (auto _ : state) benchmark::DoNotOptimize(ScanDriveForInstallations("D:", candidate));
}
BENCHMARK(BM_ScanDrive)->Args({8, 4})->Unit(benchmark::kMillisecond);

}  // namespace
