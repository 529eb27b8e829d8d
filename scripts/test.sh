#!/usr/bin/env bash
# Sets up, builds and runs every test: the formatting check, each fuzz target briefly, the
# Windows program's tests under Wine, then the Linux build once plain (with the scenarios
# against both programs and the Ansible role against this machine) and once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ -n "$files" ]; then
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files
fi

# Each fuzz target briefly first, so that the test runner's summary closes the run.
bash scripts/fuzz.sh 10

# The Windows program and its tests under Wine, on a virtual X server for its windows; first,
# so that the Linux build's scenarios run against it too.
# Wine's template prefix is made first: its wineboot would not fit in the time ctest gives
# the discovery of a test program's cases.
bash scripts/wine_run.sh --prepare
cmake --preset windows-debug
cmake --build --preset windows-debug -j "$(nproc)"
xvfb-run --auto-servernum --server-args="-nolisten tcp" ctest --preset windows-debug

windows_program="$PWD/build/windows-debug/app/tolvanConfigInstaller.exe"
for preset in linux-debug linux-sanitize; do
  # The scenarios run once more against the Windows program, in the plain build only.
  against_windows=()
  [ "$preset" = linux-debug ] && against_windows=(-DTCI_WINDOWS_PROGRAM="$windows_program")
  cmake --preset "$preset" "${against_windows[@]}"
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset"
done
