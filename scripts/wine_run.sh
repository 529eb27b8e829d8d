#!/usr/bin/env bash
# Runs one Windows program under Wine, in a prefix of its own that is thrown away after:
# ctest's emulator for the Windows build, and the way to start the .exe by hand
#   scripts/wine_run.sh build/windows-debug/app/tolvanConfigInstaller.exe --help
# The prefix is a copy of a template made once with wineboot, so a run starts in well under
# a second. With TCI_WINE_PREFIX set, that prefix is used as it is and kept.
#   scripts/wine_run.sh --new-prefix FOLDER
# only makes FOLDER (new, or empty) such a copy, for a caller that lays out its own drives
# in it and runs Wine there itself, and
#   scripts/wine_run.sh --prepare
# only makes the template, which takes wineboot several seconds: the test command does so
# before anything that runs under a time limit (ctest's discovery of the Windows tests).
set -euo pipefail

export WINEDEBUG="${WINEDEBUG:--all}"
# No prompt to install Wine's Mono or Gecko, which nothing here needs, and no menus written
# into the home folder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

if [ -n "${TCI_WINE_PREFIX:-}" ]; then
  WINEPREFIX="$TCI_WINE_PREFIX" exec wine "$@"
fi

scratch="${TMPDIR:-/tmp}"
# A template belongs to one Wine version: another checkout with another Wine makes its own.
wine_version=$(wine --version)
template="${TCI_WINE_TEMPLATE:-$scratch/tci-wine-template-$(id -u)-${wine_version//[^A-Za-z0-9.]/_}}"

# True when the template is whole and made by this Wine.
template_made() {
  [ "$(cat "$template/.made" 2>/dev/null)" = "$wine_version" ]
}

# Makes the template once; runs that start together wait for the first to make it. It is
# made beside its place and moved there only when whole, so that a killed wineboot leaves
# nothing a later run could take for a template; that run clears it and starts again.
make_template() {
  template_made && return
  exec 9>"$template.lock"
  flock 9
  if ! template_made; then
    rm -rf "$template" "$template.new"
    mkdir -p "$template.new"
    WINEPREFIX="$template.new" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$template.new" wineserver --wait
    printf '%s\n' "$wine_version" >"$template.new/.made"
    mv "$template.new" "$template"
  fi
  exec 9>&-
}

# Makes the folder $1 a prefix copied from the template.
copy_template() {
  local prefix=$1 file link
  # Every file is shared with the template as a hard link (half a gigabyte of the system's
  # own files, which no run changes), but those a run writes in place: the registry and the
  # settings files of C:\windows are copied.
  cp -al "$template/." "$prefix/"
  rm -f "$prefix/.made"
  for file in "$template"/*.reg "$template"/drive_c/windows/*.ini; do
    cp --preserve=all --remove-destination "$file" "$prefix/${file#"$template"/}"
  done
  # Wine links the user's folders (Desktop, Documents, Templates ...) to the home folder of
  # whoever made the template: in a copy they are empty folders of its own, so that nothing
  # in C: leads out of the prefix.
  while IFS= read -r -d '' link; do
    rm "$link"
    mkdir "$link"
  done < <(find "$prefix/drive_c" -type l -lname '/*' -print0)
}

make_template
if [ "${1:-}" = "--prepare" ]; then
  exit 0
fi

if [ "${1:-}" = "--new-prefix" ]; then
  if [ $# -ne 2 ]; then
    echo "usage: $0 --new-prefix FOLDER" >&2
    exit 1
  fi
  mkdir -p "$2"
  copy_template "$2"
  exit 0
fi

prefix=$(mktemp -d "$scratch/tci-wine.XXXXXX")
# Wine's own processes of the prefix take most of a second to end; they are ended, and the
# prefix removed, behind the caller's back, so that the run's status comes at once.
cleanup() {
  (WINEPREFIX="$prefix" wineserver --kill || true; rm -rf "$prefix") </dev/null >/dev/null 2>&1 &
}
trap cleanup EXIT
copy_template "$prefix"

status=0
WINEPREFIX="$prefix" wine "$@" || status=$?
exit "$status"
