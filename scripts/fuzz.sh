#!/usr/bin/env bash
# Builds the fuzz targets (preset linux-fuzz: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time on a copy of its seed corpus,
# so that the committed seeds never grow. Fails when a target crashes, leaks, breaks one of
# its invariants, runs out of memory or hangs on an input; the input is kept in
# build/linux-fuzz/findings/<name>/, which no later run empties. With --jobs N, N targets
# run at once (the release run gives every target its own processor).
#   bash scripts/fuzz.sh [--jobs N] [seconds-per-target [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1
if [ "${1:-}" = --jobs ]; then
  jobs=${2:?"--jobs needs a number of targets to run at once"}
  shift 2
fi
case $jobs in
  '' | *[!0-9]* | 0)
    echo "fuzz: --jobs takes a number of targets above 0, not '$jobs'" >&2
    exit 1
    ;;
esac
seconds=${1:-60}
shift || true
build=$PWD/build/linux-fuzz

cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    targets+=("$name")
  done
fi

# Runs one target. Its mark of failure beside its log goes only when it ran clean, so that
# any step failing on the way leaves it; the marks are read once every target has ended.
fuzz_target() {
  local name=$1
  local program=$build/tests/fuzz/${name}_fuzz
  local work=$build/corpus/$name
  local findings=$build/findings/$name
  local log=$build/fuzz-$name.log
  touch "$build/fuzz-$name.failed"
  if [ ! -x "$program" ]; then
    echo "fuzz: $name: tests/fuzz/${name}_fuzz.cpp is not registered in tests/fuzz/CMakeLists.txt" >&2
    return
  fi
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  cp tests/fuzz/corpus/"$name"/* "$work"/
  if "$program" "$work" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $name: ${runs:-?} executions in ${seconds} s, no fault"
    rm "$build/fuzz-$name.failed"
  else
    tail -n 40 "$log" >&2
    echo "fuzz: $name: FAILED; the input is in $findings/, the whole log in $log" >&2
  fi
}

for name in "${targets[@]}"; do
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_target "$name" &
done
wait

failed=()
for name in "${targets[@]}"; do
  if [ -e "$build/fuzz-$name.failed" ]; then failed+=("$name"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
