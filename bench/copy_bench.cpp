// The tree copy: many small files (where the per-file work of the atomic replacement
// shows) and one large one (where the block size and the streams show).
// Run: build/linux-release/bench/tci_bench --benchmark_filter=Copy
#include <benchmark/benchmark.h>

#include <string>

#include "folders/copy_failures.h"
#include "folders/copy_tree.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {

void BM_CopySmallFiles(benchmark::State& state) {
  fixtures::SandboxPrefix sandbox;
  const int files = static_cast<int>(state.range(0));
  for (int i = 0; i < files; ++i) {
    sandbox.WriteFile(
        "C:\\src\\folder" + std::to_string(i % 10) + "\\file" + std::to_string(i) + ".cfg",
        std::string(2000, 'x'));
  }
  for (auto _ : state) CopyFolderTree(nullptr, "C:\\src", "C:\\dst");
  state.counters["files/s"] =
      benchmark::Counter(files, benchmark::Counter::kIsIterationInvariantRate);
  if (CopyFailureCount() != 0) state.SkipWithError("files failed to copy");
}
BENCHMARK(BM_CopySmallFiles)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CopyLargeFile(benchmark::State& state) {
  fixtures::SandboxPrefix sandbox;
  const auto bytes = static_cast<std::size_t>(state.range(0));
  sandbox.WriteFile("C:\\src\\large.bin", std::string(bytes, 'y'));
  for (auto _ : state) CopyFolderTree(nullptr, "C:\\src", "C:\\dst");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  if (CopyFailureCount() != 0) state.SkipWithError("the file failed to copy");
}
BENCHMARK(BM_CopyLargeFile)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
