#!/usr/bin/env bash
# The demonstration: builds the release installer, lays out a publisher's media folder and a
# throwaway Wine prefix with the host product registered in its WIN.INI, opens the
# installer's window on them (without a display it says so and runs the installer
# unattended instead), and shows what landed where. Everything lives in
# build/linux-demo/demo/, made afresh each time; the user's own ~/.wine is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only what the program and its window need: no Wine, cross compiler, fuzzer or Ansible.
bash scripts/setup.sh cmake ninja-build g++ qt6-base-dev fonts-dejavu-core
cmake --preset linux-demo
cmake --build --preset linux-demo -j "$(nproc)"

root="$PWD/build/linux-demo"
demo="$root/demo"
rm -rf "$demo"
prefix="$demo/prefix"
cdrom="$demo/cdrom"     # drive D:, the publisher's disc
media="$cdrom/Tolvan"   # the installer folder on it
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows" "$cdrom" "$demo/home"

# The prefix: C: is the system drive, D: a CD-ROM (never searched for installations).
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s "$cdrom" "$prefix/dosdevices/d:"
cat >"$prefix/system.reg" <<'EOF'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\Wine\\Drives] 1700000000
"d:"="cdrom"
EOF

# The host product, installed in C:\Varden\Tintara and registered there.
host="$prefix/drive_c/Varden/Tintara"
mkdir -p "$host/lib" "$host/resource"
printf 'host product library\n' >"$host/tolvanConfiguration.dll"
printf 'host runtime\n' >"$host/lib/runtime.dat"
printf '[kelvo]\r\nLocation=C:\\Varden\\Tintara\r\n' >"$prefix/drive_c/windows/win.ini"

# The media folder: the installer and its window module beside the payload, and a folder
# that is not installed.
mkdir -p "$media"
cp "$root/app/tolvanConfigInstaller" "$root/app/tolvanConfigInstaller-qt.so" "$media/"
mkdir -p "$media/rp/templates" "$media/cblinks" "$media/TolvanConfigurations_Standard" \
  "$media/TolvanConfigurations_Extended/profiles" "$media/docs"
printf 'rp index\n' >"$media/rp/index.txt"
printf 'rp template\n' >"$media/rp/templates/basic.tpl"
printf 'cblinks list\n' >"$media/cblinks/links.txt"
printf 'standard configuration\n' >"$media/TolvanConfigurations_Standard/standard.cfg"
printf 'extended configuration\n' >"$media/TolvanConfigurations_Extended/extended.cfg"
printf 'extended profile\n' >"$media/TolvanConfigurations_Extended/profiles/default.prf"
printf 'read me; not installed\n' >"$media/docs/readme.txt"

# Lists a folder as a tree, one entry a line, with the size of every file.
show_tree() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r entry; do
    depth=$(($(tr -cd '/' <<<"$entry" | wc -c) - 1))
    indent=$(printf '%*s' $((depth * 4)) '')
    if [ -d "$entry" ]; then
      echo "$indent${entry##*/}/"
    else
      echo "$indent${entry##*/}  ($(stat -c %s "$entry") bytes)"
    fi
  done)
}

echo
echo "== Media folder (D:\\Tolvan, $media)"
show_tree "$media"
echo
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  mode=()
  echo "== Running: tolvanConfigInstaller --log transcript.jsonl (answer its window)"
else
  mode=(--silent)
  echo "== No display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset): running unattended"
  echo "== Running: tolvanConfigInstaller --silent --log transcript.jsonl"
fi
status=0
# The window finds the X server's key where it was before HOME moved into the sandbox.
XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" WINEPREFIX="$prefix" HOME="$demo/home" \
  "$media/tolvanConfigInstaller" "${mode[@]}" --log "$demo/transcript.jsonl" || status=$?
echo
echo "== Destination (C:\\Varden\\Tintara, $host)"
show_tree "$host"
echo
echo "== Transcript ($demo/transcript.jsonl)"
cat "$demo/transcript.jsonl"
echo
echo "== Exit code: $status"

exit "$status"
