#!/usr/bin/env bash
# The benchmark: installs what it needs, builds the release program and the benchmark's own
# programs, then times the installer's scan and copy beside the floor walker, find, fd, cp
# and the crash-safe floor copier on trees it builds in a temporary folder (in TMPDIR, else
# /var/tmp; removed at the end), checking every answer, and writes its report to
# bench/RESULTS.md and the terminal.
# Arguments go to the harness: --rounds N, --cold-rounds N, --limit SECONDS (a run's most),
# --installer PROGRAM (another build of the installer), --work-in FOLDER.
set -euo pipefail
cd "$(dirname "$0")/.."

# The release build (its preset configures the tests too, hence GoogleTest and Google
# Benchmark), Qt and a font for the window on the offscreen platform, and fd.
bash scripts/setup.sh cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev fonts-dejavu-core fd-find
cmake --preset linux-release >&2
cmake --build --preset linux-release --target tci_bench_run -j "$(nproc)" >&2

revision="commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
git diff --quiet HEAD 2>/dev/null || revision+=", with changes not committed"
build/linux-release/bench/tci_bench_run --command "bash scripts/bench.sh${*:+ $*}" \
  --revision "$revision" --report bench/RESULTS.md "$@"
