#!/usr/bin/env bash
# Sets up, builds and runs every test: once plain, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and checks the formatting; runs each fuzz target briefly too.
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

for preset in linux-debug linux-sanitize; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset"
done
