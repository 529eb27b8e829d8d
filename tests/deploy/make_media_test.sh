#!/usr/bin/env bash
# scripts/make_media.sh laying out media from a payload folder with INSTALLER and its window
# MODULE: the program, module and payload folders are there with the modes the role gives,
# nothing else of the payload is; a tar.gz and a zip hold that layout, and the same payload
# made again packs into the same bytes. A payload holding a link or a FIFO, one without
# payload folders or with rp named in another letter case, and a folder OUT already
# holding something are refused, and no media is left; nor is any when an archive cannot
# be written.
#   make_media_test.sh INSTALLER MODULE
set -euo pipefail
installer=$(realpath "$1") module=$(realpath "$2")
make_media=$(cd "$(dirname "$0")/../../scripts" && pwd)/make_media.sh
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/tci-media-XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
make() { bash "$make_media" --program "$installer" --module "$module" "$@"; }

payload=$sandbox/payload
mkdir -p "$payload/rp/templates" "$payload/cblinks" "$payload/TolvanConfigurations_Standard/empty" \
  "$payload/docs"
printf 'rp index\n' >"$payload/rp/index.txt"
printf 'rp template\n' >"$payload/rp/templates/basic.tpl"
printf 'cblinks list\n' >"$payload/cblinks/links.txt"
printf 'standard configuration\n' >"$payload/TolvanConfigurations_Standard/standard.cfg"
printf 'read me; not media\n' >"$payload/docs/readme.txt"
printf 'notes\n' >"$payload/notes.txt"
chmod -R go+w "$payload"
chmod 0600 "$payload/rp/index.txt"

# Each entry of a layout with its type and mode, one a line, sorted.
layout_of() { (cd "$1" && find . -mindepth 1 -printf '%P %y %m\n' | LC_ALL=C sort); }
expected=$(printf '%s\n' 'cblinks d 755' 'cblinks/links.txt f 644' \
  'TolvanConfigurations_Standard d 755' 'TolvanConfigurations_Standard/empty d 755' \
  'TolvanConfigurations_Standard/standard.cfg f 644' 'rp d 755' 'rp/index.txt f 644' \
  'rp/templates d 755' 'rp/templates/basic.tpl f 644' 'tolvanConfigInstaller f 755' \
  'tolvanConfigInstaller-qt.so f 644' | LC_ALL=C sort)

make --tar "$sandbox/media.tar.gz" --zip "$sandbox/media.zip" "$payload" "$sandbox/media" >/dev/null
[ "$(layout_of "$sandbox/media")" = "$expected" ] ||
  fail "the media's layout: $(diff <(echo "$expected") <(layout_of "$sandbox/media"))"
cmp -s "$installer" "$sandbox/media/tolvanConfigInstaller" || fail "the program is not the one given"
cmp -s "$module" "$sandbox/media/tolvanConfigInstaller-qt.so" || fail "the module is not the one given"
diff -r "$payload/rp" "$sandbox/media/rp" >/dev/null || fail "rp differs from the payload's"

# Each archive unpacked holds the same layout: the role unpacks it so.
mkdir "$sandbox/from-tar" "$sandbox/from-zip"
tar -C "$sandbox/from-tar" -xzf "$sandbox/media.tar.gz"
unzip -q "$sandbox/media.zip" -d "$sandbox/from-zip"
for unpacked in from-tar from-zip; do
  [ "$(layout_of "$sandbox/$unpacked" | cut -d' ' -f1,2)" = "$(cut -d' ' -f1,2 <<<"$expected")" ] ||
    fail "$unpacked: $(diff <(echo "$expected") <(layout_of "$sandbox/$unpacked"))"
done
[ -z "$(tar -tvzf "$sandbox/media.tar.gz" | awk '$2 != "0/0"')" ] ||
  fail "the tar holds entries owned by another than root"

# The same payload made again, later: the same bytes, so the role leaves the host's media.
sleep 1
make --tar "$sandbox/again.tar.gz" --zip "$sandbox/again.zip" "$payload" "$sandbox/again" >/dev/null
cmp -s "$sandbox/media.tar.gz" "$sandbox/again.tar.gz" || fail "the tar.gz made again differs"
cmp -s "$sandbox/media.zip" "$sandbox/again.zip" || fail "the zip made again differs"

# Refused: name, what is done to a copy of the payload, what the refusal names.
refusals=(
  "link|ln -s /etc/passwd rp/passwd|rp/passwd"
  "folder_link|ln -s docs TolvanConfigurations_Linked|TolvanConfigurations_Linked"
  "fifo|mkfifo cblinks/pipe|cblinks/pipe"
  "upper_case|mv rp RP|installs it only when named rp"
  "no_payload|rm -r rp cblinks TolvanConfigurations_Standard|holds no payload folder"
)
for case in "${refusals[@]}"; do
  IFS='|' read -r name change said <<<"$case"
  cp -r "$payload" "$sandbox/$name"
  (cd "$sandbox/$name" && eval "$change")
  status=0
  make "$sandbox/$name" "$sandbox/$name-media" 2>"$sandbox/$name.err" >/dev/null || status=$?
  [ "$status" -ne 0 ] || fail "$name: the media was made"
  grep -qF -- "$said" "$sandbox/$name.err" || fail "$name: the refusal does not say $said: $(cat "$sandbox/$name.err")"
  [ ! -e "$sandbox/$name-media" ] || fail "$name: media was left"
done
status=0
make "$payload" "$sandbox/media" 2>"$sandbox/full.err" >/dev/null || status=$?
[ "$status" -ne 0 ] && grep -qF "must be an empty folder" "$sandbox/full.err" ||
  fail "media made over a folder holding some: $(cat "$sandbox/full.err")"

# An archive that cannot be written: the run fails and leaves the folder it made empty.
status=0
make --zip "$sandbox/nowhere/media.zip" "$payload" "$sandbox/unpacked" 2>/dev/null >/dev/null || status=$?
[ "$status" -ne 0 ] && [ -z "$(ls -A "$sandbox/unpacked" 2>/dev/null)" ] ||
  fail "a run whose zip could not be written left media: $(ls -A "$sandbox/unpacked")"

[ "$failures" -eq 0 ] && echo "make_media.sh lays out the media and its archives as the role takes them"
exit "$((failures > 0))"
