#!/usr/bin/env bash
# Checks that Windows XP SP3 can load the built Windows program: its PE header asks for no
# Windows newer than XP (5.1), and every function of its import table is one that XP's
# system DLLs export, as EXPORTS lists them; a function imported by ordinal alone cannot
# be checked and fails too.
#   xp_imports_test.sh PROGRAM OBJDUMP EXPORTS
set -euo pipefail
program=$1 objdump=$2 exports=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

header=$("$objdump" -p "$program")

# "dll function" for every function XP exports, the DLL in lower case.
known=$(awk '/^#/ || NF == 0 { next }
             /^\[/ { dll = tolower(substr($1, 2, length($1) - 2)); next }
             { for (i = 1; i <= NF; i++) print dll, $i }' "$exports")

# The functions Vista brought that the program once imported must never be let in.
for newer in GetFinalPathNameByHandleA SetFileInformationByHandle AcquireSRWLockExclusive \
  ReleaseSRWLockExclusive GetTickCount64; do
  grep -qx "kernel32.dll $newer" <<<"$known" && fail "$exports lists $newer, which XP lacks"
done

for field in OSystemVersion SubsystemVersion; do
  major=$(awk -v f="Major$field" '$1 == f { print $2 }' <<<"$header")
  minor=$(awk -v f="Minor$field" '$1 == f { print $2 }' <<<"$header")
  ((major < 5 || (major == 5 && minor <= 1))) || fail "$field $major.$minor is newer than XP's 5.1"
done

# "dll function" for every import, or "dll #ordinal" for one by ordinal alone.
imports=$(awk '/^The Import Tables/ { inside = 1; next }
               inside && /^(The |PE File )/ { inside = 0 }
               !inside { next }
               /DLL Name:/ { dll = tolower($3); next }
               /^\t[0-9a-f]+\t/ { print dll, ($3 == "" || $3 == "<none>") ? "#" $2 : $3 }' \
  <<<"$header")
[ -n "$imports" ] || fail "no import table read from $program"

count=0
while read -r dll function; do
  count=$((count + 1))
  grep -qxF "$dll $function" <<<"$known" || fail "imports $function from $dll, which XP SP3 does not export"
done <<<"$imports"

[ "$failures" -eq 0 ] && echo "$program: all $count imports are XP SP3's"
exit "$((failures > 0))"
