#!/usr/bin/env bash
# The Windows program started where it can make no window (Wine without a display, a fresh
# prefix): it says what it needs and ends as a bad command line, exit code 1, as the Linux
# build does without a display; --version still works there.
#   win32_without_display_test.sh WINE_RUN PROGRAM
set -uo pipefail
wine_run=$1 program=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TCI_WINE_PREFIX "$wine_run" "$program" 2>&1)
status=$?
[[ $status == 1 ]] || fail "exit code $status, not 1"
[[ $output == *"needs a desktop for its window (under Wine, a display: DISPLAY), or --silent"* ]] ||
  fail "it said: $output"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TCI_WINE_PREFIX "$wine_run" "$program" --version 2>&1)
[[ $version == "tolvanConfigInstaller 1.0.0.1"* ]] || fail "--version said: $version"

exit $((failures > 0))
