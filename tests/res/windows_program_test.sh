#!/usr/bin/env bash
# Checks the built Windows program as a file: a 32-bit GUI program for Intel 80386 that
# imports no DLL beyond Windows' own, carrying the resources of tolvanConfigInstaller.rc
# (read back from the program itself with windres).
#   windows_program_test.sh PROGRAM OBJDUMP WINDRES
set -euo pipefail
program=$1 objdump=$2 windres=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

kind=$(file -b "$program")
[[ $kind == "PE32 executable (GUI) Intel 80386"* ]] || fail "file says: $kind"

# Windows' own DLLs, which every Windows system has (the C run time is msvcrt.dll), named in
# any letter case as Windows looks them up.
allowed=" kernel32.dll user32.dll gdi32.dll comctl32.dll advapi32.dll shell32.dll ole32.dll msvcrt.dll "
while read -r dll; do
  [[ $allowed == *" ${dll,,} "* ]] || fail "imports $dll, which is not Windows' own"
done < <("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')

resources=$("$windres" -i "$program" -O rc)
expect() {
  grep -qE -- "$1" <<<"$resources" || fail "no $2 among the resources"
}
expect '^100 DIALOG' "About dialog 100"
expect '^102 DIALOG' "installer dialog 102"
expect '^131 DIALOG' "destination dialog 131"
expect '^133 14 ' "icon group 133"
expect '101, *"&About tolvanConfigInstaller\.\.\."' "string 101"
expect 'FILEVERSION 1, *0, *0, *1' "file version 1.0.0.1"
expect 'PRODUCTVERSION 1, *0, *0, *1' "product version 1.0.0.1"
expect 'BLOCK "040904[eE]4"' "version block for language 0409, code page 1252"
expect 'VALUE "OriginalFilename", "tolvanConfigInstaller\.exe"' "OriginalFilename"
expect 'VALUE "InternalName", "tolvanConfigInstaller\.exe"' "InternalName"
expect '^1 24 ' "application manifest"

[ "$failures" -eq 0 ] && echo "$program: PE32 GUI for i386, Windows' DLLs only, all resources"
exit "$((failures > 0))"
