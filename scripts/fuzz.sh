#!/usr/bin/env bash
# Builds the fuzz targets (preset linux-fuzz: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time on a copy of its seed corpus,
# so that the committed seeds never grow. Fails when a target crashes, leaks, breaks one of
# its invariants, runs out of memory or hangs on an input; the input is kept in
# build/linux-fuzz/findings/<name>/.
#   bash scripts/fuzz.sh [seconds-per-target [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."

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

failed=()
for name in "${targets[@]}"; do
  program=$build/tests/fuzz/${name}_fuzz
  if [ ! -x "$program" ]; then
    echo "fuzz: $name: tests/fuzz/${name}_fuzz.cpp is not registered in tests/fuzz/CMakeLists.txt" >&2
    failed+=("$name")
    continue
  fi
  work=$build/corpus/$name
  findings=$build/findings/$name
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  cp tests/fuzz/corpus/"$name"/* "$work"/
  log=$build/fuzz-$name.log
  if "$program" "$work" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $name: ${runs:-?} executions in ${seconds} s, no fault"
  else
    tail -n 40 "$log" >&2
    echo "fuzz: $name: FAILED; the input is in $findings/, the whole log in $log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
