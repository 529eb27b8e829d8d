#!/usr/bin/env bash
# Lays out a publisher's media: the Linux program and its window module beside the payload
# folders of PAYLOAD (rp, cblinks and those whose name holds "tolvanconfiguration" in any
# letter case), in OUT, which must not exist yet or be empty; and packs OUT as a tar
# (.tar, .tar.gz, .tgz) and a zip archive when asked. Without --program and --module it
# builds the release program (preset linux-release) and takes that. What PAYLOAD holds
# besides its payload folders is left out. A payload holding a link or a special file
# (FIFO, socket, device) is refused, naming each such entry, as the Ansible role would
# refuse the media. Folders and the program get 0755, files 0644, their times kept, so
# that media made twice from the same payload packs into the same archive bytes and the
# role does not unpack it again.
#   make_media.sh [--program FILE --module FILE] [--tar FILE] [--zip FILE] PAYLOAD OUT
set -euo pipefail
usage() {
  echo "usage: $0 [--program FILE --module FILE] [--tar FILE] [--zip FILE] PAYLOAD OUT" >&2
  exit 1
}
refuse() {
  echo "make_media.sh: $*" >&2
  exit 1
}

program='' module='' tar_file='' zip_file=''
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --program | --module | --tar | --zip)
      [ $# -ge 2 ] || usage
      case $1 in
        --program) program=$2 ;;
        --module) module=$2 ;;
        --tar) tar_file=$2 ;;
        --zip) zip_file=$2 ;;
      esac
      shift 2
      ;;
    -*) usage ;;
    *)
      positional+=("$1")
      shift
      ;;
  esac
done
[ "${#positional[@]}" -eq 2 ] || usage
payload=${positional[0]} out=${positional[1]}
[ -z "$program$module" ] || { [ -n "$program" ] && [ -n "$module" ]; } || usage
case $tar_file in
  '' | *.tar | *.tar.gz | *.tgz) ;;
  *) refuse "$tar_file: a tar archive is named .tar, .tar.gz or .tgz" ;;
esac

[ -d "$payload" ] && [ ! -L "$payload" ] || refuse "$payload is not a folder"
if [ -e "$out" ] || [ -L "$out" ]; then
  [ -d "$out" ] && [ ! -L "$out" ] && [ -z "$(ls -A "$out")" ] ||
    refuse "$out must be an empty folder or not exist: the media is made afresh"
fi

# The payload folders, and whatever in them the role would refuse.
folders=()
while IFS= read -r -d '' entry; do
  name=${entry##*/}
  lower=${name,,}
  if [ "$name" = rp ] || [ "$name" = cblinks ] || [[ $lower == *tolvanconfiguration* ]]; then
    folders+=("$name")
  elif [ "$lower" = rp ] || [ "$lower" = cblinks ]; then
    # The Linux program looks for these two by their lower-case names alone.
    refuse "$payload/$name: the program installs it only when named $lower"
  fi
done < <(find "$payload" -mindepth 1 -maxdepth 1 -print0 | sort -z)
[ "${#folders[@]}" -gt 0 ] ||
  refuse "$payload holds no payload folder (rp, cblinks, a folder whose name contains \"tolvanconfiguration\")"
refused=$(cd "$payload" && find "${folders[@]}" ! -type f ! -type d -printf '  %p\n')
[ -z "$refused" ] ||
  refuse "the payload holds links or special files, which the media may not hold:"$'\n'"$refused"

if [ -z "$program" ]; then
  here=$(cd "$(dirname "$0")/.." && pwd)
  (cd "$here" && cmake --preset linux-release >/dev/null &&
    cmake --build --preset linux-release -j "${JOBS:-6}" \
      --target tolvanConfigInstaller tolvanConfigInstaller-qt >/dev/null)
  program=$here/build/linux-release/app/tolvanConfigInstaller
  module=$here/build/linux-release/app/tolvanConfigInstaller-qt.so
fi
for file in "$program" "$module"; do
  [ -f "$file" ] && [ ! -L "$file" ] || refuse "$file is not a regular file"
done

# A run that fails half way leaves no media that could pass for made.
trap 'status=$?; [ "$status" -eq 0 ] || find "$out" -mindepth 1 -delete; exit "$status"' EXIT
mkdir -p "$out"
chmod 0755 "$out"
cp --preserve=timestamps "$program" "$out/tolvanConfigInstaller"
cp --preserve=timestamps "$module" "$out/tolvanConfigInstaller-qt.so"
for folder in "${folders[@]}"; do
  cp -R --preserve=timestamps "$payload/$folder" "$out/"
  find "$out/$folder" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
done
chmod 0755 "$out/tolvanConfigInstaller"
chmod 0644 "$out/tolvanConfigInstaller-qt.so"

# The entries of OUT by name, owned by root in the archive, so that the same media packs
# into the same bytes.
entries=(tolvanConfigInstaller tolvanConfigInstaller-qt.so "${folders[@]}")
if [ -n "$tar_file" ]; then
  tar_options=(-C "$out" --sort=name --owner=0 --group=0 --numeric-owner -cf -)
  case $tar_file in
    *.tar) tar "${tar_options[@]}" "${entries[@]}" >"$tar_file" ;;
    *) tar "${tar_options[@]}" "${entries[@]}" | gzip -n >"$tar_file" ;;
  esac
fi
if [ -n "$zip_file" ]; then
  zip_file=$(realpath -m "$zip_file")
  rm -f "$zip_file"
  (cd "$out" && find "${entries[@]}" -print0 | sort -z | xargs -0 zip -q -X "$zip_file")
fi
echo "media in $out: tolvanConfigInstaller, tolvanConfigInstaller-qt.so, ${folders[*]}"
