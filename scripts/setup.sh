#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing; given
# package names, only those (as scripts/bench.sh gives its own).
set -euo pipefail

# qt6-base-dev: the Linux window (Qt 6 Widgets, and QtTest for its tests); the sans fonts its
# dialog font may resolve to, each of which its window tests draw with: DejaVu Sans
# (fonts-dejavu-core), Liberation Sans (fonts-liberation2) and Tahoma (fonts-wine, below).
# clang and libclang-rt-14-dev: the fuzz targets (libFuzzer and the sanitizers' run time).
# The Windows program: g++-mingw-w64-i686 cross-builds it, googletest's source package gives
# its tests GoogleTest; Debian's 32-bit Wine (wine32 of the i386 architecture) runs them, on
# Xvfb where windows show, with Wine's own fonts (fonts-wine: Tahoma for the dialogs,
# Marlett for their frames), and imagemagick saves those windows as PNG files.
# ansible-core: the test of the Ansible role in deploy/ansible/; zip and unzip: the media
# archive that scripts/make_media.sh packs and the role unpacks.
# python3-jsonschema: the check of every transcript the tests read against
# docs/transcript.schema.json.
# bindfs: the FUSE mount (a file system without unnamed files) that installations are
# killed on at random instants.
packages=(cmake ninja-build g++ clang-format libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-dejavu-core fonts-liberation2 clang libclang-rt-14-dev
  g++-mingw-w64-i686 googletest wine wine32:i386 fonts-wine xvfb xauth
  imagemagick ansible-core zip unzip python3-jsonschema bindfs)
if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing; install them as root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [[ " ${missing[*]}" == *:i386* ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  fi
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
