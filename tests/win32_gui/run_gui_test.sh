#!/usr/bin/env bash
# The GUI test of the Windows program: starts a virtual X server and a Wine prefix of its
# own, lays out a payload beside a copy of the program and a registered host installation,
# and has tci_gui_driver play each scene on the real dialogs (first its measure of cut-off
# texts on a dialog made for it); then checks the disk after each, turns the screenshots
# into PNG files and stops everything it started.
#   run_gui_test.sh PROGRAM.exe tci_gui_driver.exe tci_clipped_dialog.exe SCREENSHOT_FOLDER
set -uo pipefail

program=$1
driver=$2
clipped_dialog=$3
shots=$(realpath -m "$4")

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d "${TMPDIR:-/tmp}/tci-win32-gui.XXXXXX")
export WINEPREFIX=$work/prefix
xvfb_pid=
cleanup() {
  wineserver --kill >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# A display nobody uses: the first number whose X server starts.
for number in $(seq 120 199); do
  [ -e "/tmp/.X$number-lock" ] && continue
  Xvfb ":$number" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    export DISPLAY=":$number"
    break
  fi
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || fail "no X display could be started"

# A prefix of its own, since this test changes its fonts and settings. No window manager
# runs here: Wine places and frames the windows itself instead of waiting two seconds for
# one each time a window hides. It draws with its own fonts, which Debian's fonts-wine
# holds but Wine does not find by itself.
wineboot --init >/dev/null 2>&1 || fail "wineboot could not make a prefix"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
ln -s /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
  fail "Wine's fonts (fonts-wine) are missing"
drive_c=$WINEPREFIX/drive_c

# The media, in a folder of drive C as on a Windows machine: the program beside the
# payload, and a folder that is not installed.
media=$drive_c/media
mkdir -p "$media/rp/sub" "$media/cblinks" "$media/Alpha tolvanConfiguration" "$media/docs"
cp "$program" "$media/tolvanConfigInstaller.exe"
echo "rp data" >"$media/rp/sub/a.txt"
# Enough files that the copy lasts a few seconds, for the test to act while it runs.
mkdir "$media/rp/many"
for number in $(seq 400); do echo "file $number" >"$media/rp/many/$number.txt"; done
head -c 300000 /dev/urandom >"$media/cblinks/big.bin"
echo "configuration" >"$media/Alpha tolvanConfiguration/c.cfg"
echo "not installed" >"$media/docs/readme.txt"

# The driver and its pictures, where the scenes that hide drive Z: still reach them.
tools=$drive_c/gui_test
mkdir -p "$tools/screenshots"
cp "$driver" "$tools/tci_gui_driver.exe"
cp "$clipped_dialog" "$tools/tci_clipped_dialog.exe"

# Two host installations; the one in C:\Host registered in WIN.INI for the scenes that
# must not walk the drives.
for host in Host Other/Host; do
  mkdir -p "$drive_c/$host/lib" "$drive_c/$host/resource"
  echo "host" >"$drive_c/$host/tolvanConfiguration.dll"
done
win_ini=$drive_c/windows/win.ini
cp "$win_ini" "$work/win.ini.unregistered"
printf '[kelvo]\r\nLocation=C:\\Host\r\n' >>"$win_ini"

# What lies on drive C outside Wine's own folders and the test's: sizes and times of every
# entry.
disk_state() {
  find "$drive_c" -mindepth 1 \( -path "$drive_c/windows" -o -path "$drive_c/users" -o \
    -path "$drive_c/ProgramData" -o -path "$drive_c/Program Files*" -o -path "$tools" \) \
    -prune -o -printf '%P %s %T@\n' | sort
}

# Wine starts each program in its working folder, which must lie on a drive it keeps.
cd "$drive_c" || fail "no drive C in the prefix"
status=0
# Reports the check named first, which holds when the command after it succeeds.
check() {
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAIL: $what"; status=1; fi
}
# Plays scene $2 on the program $1 (a Windows path), with the scene's arguments after.
play() {
  echo "== scene $2"
  wine 'C:\gui_test\tci_gui_driver.exe' "$2" "$1" 'C:\gui_test\screenshots' "${@:3}" || status=1
}
scene() { play 'C:\media\tolvanConfigInstaller.exe' "$@"; }

play 'C:\gui_test\tci_clipped_dialog.exe' clipped

before=$(disk_state)
for way in button escape close-box; do
  scene cancel "$way"
  check "cancelling with the $way left the disk as it was" [ "$(disk_state)" = "$before" ]
done

scene refusals 'C:\Host\tolvanConfiguration.dll' 'C:\missing\inner'
check "the refused destinations left the disk as it was" [ "$(disk_state)" = "$before" ]

# Nothing registered: the walk of every fixed drive finds both installations on C:, and
# leaves out Wine's Z:, the whole native file system.
cp "$win_ini" "$work/win.ini.registered"
cp "$work/win.ini.unregistered" "$win_ini"
scene caution
cp "$work/win.ini.registered" "$win_ini"
check "the cancelled destination dialog left the disk as it was" \
  [ "$(disk_state)" = "$before" ]

scene install 'C:\Host' 'C:\tolvan target'
landed=$drive_c/tolvan_target
for folder in rp cblinks "Alpha tolvanConfiguration"; do
  check "$folder landed whole in the typed folder, its blank an underscore" \
    diff -r "$media/$folder" "$landed/$folder"
done
check "docs stayed behind" [ ! -e "$landed/docs" ]

mkdir -p "$shots"
rm -f "$shots"/*.png
for picture in "$tools/screenshots"/*.bmp; do
  name=$(basename "$picture" .bmp)
  convert "$picture" "$shots/$name.png" || status=1
done
echo "screenshots in $shots:"
ls "$shots"
exit "$status"
