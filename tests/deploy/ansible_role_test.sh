#!/usr/bin/env bash
# The Ansible role in deploy/ansible/ run with ansible-playbook against this machine
# (connection local), putting a publisher's media with INSTALLER and its window MODULE on it
# and installing into a sandbox Wine prefix. A first run is changed; an identical one is
# not, nor is one that copies the media from a folder on the host (given the role's modes
# there); an installed file edited or a payload file changed makes a run changed again, by
# the installer's summary; media taken out of the folder leaves the host; a check run
# changes nothing; an archive is unpacked once, and one that is none fails and is not kept;
# the media is laid out by scripts/make_media.sh, and its tar.gz and zip install as its folder.
# A destination without the host product is declined, failing with the installer's message,
# and installed into with force; files the installer passes over and a missing prefix fail
# with what it said; a media path that is a link is refused, and so, as root, is another
# user's prefix. Media holding links to another user's files or special files is refused
# before the role gives any owner or mode, and those files stay as they were; so are an
# installer that is no regular file and a relative destination, the latter before anything
# runs. Everything, Ansible's own files included, lives in a temporary folder; no
# configuration of the machine is read. The transcript of each run that got as far as
# reading one is kept in ARCHIVE, for the check against the schema.
#   ansible_role_test.sh INSTALLER MODULE ARCHIVE
set -euo pipefail
installer=$(realpath "$1") module=$(realpath "$2") archive=$3
here=$(cd "$(dirname "$0")" && pwd)
roles=$(cd "$here/../../deploy/ansible/roles" && pwd)
if ! command -v ansible-playbook >/dev/null; then
  echo "FAIL: ansible-playbook is missing (Debian's ansible-core; bash scripts/setup.sh)" >&2
  exit 1
fi

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/tci-ansible-XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ansible sees only what the test gives it: no ~/.ansible, ansible.cfg or ANSIBLE_* of the
# machine, its temporary files in the sandbox, the role from this tree.
while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^ANSIBLE_' || true)
unset WINEPREFIX
export HOME=$sandbox/home WINEDEBUG=-all
mkdir -p "$HOME"
: >"$sandbox/ansible.cfg"
export ANSIBLE_CONFIG=$sandbox/ansible.cfg ANSIBLE_HOME=$sandbox/ansible-home \
  ANSIBLE_LOCAL_TEMP=$sandbox/ansible-local ANSIBLE_REMOTE_TMP=$sandbox/ansible-remote \
  ANSIBLE_ROLES_PATH=$roles ANSIBLE_COLLECTIONS_PATH=$sandbox/collections \
  ANSIBLE_STDOUT_CALLBACK=ansible.builtin.default ANSIBLE_NOCOLOR=1 \
  ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_LOCALHOST_WARNING=0
export TMPDIR=$sandbox/tmp
mkdir -p "$TMPDIR"
cat >"$sandbox/inventory.ini" <<'EOF'
localhost ansible_connection=local ansible_python_interpreter="{{ ansible_playbook_python }}"
EOF

# The lines the role reads of a transcript: those of its last run only, line by line.
reader=$roles/tolvan_configuration/files/read_transcript.py
printf '%s\n' '{"event":"run","pid":1}' '{"event":"message","text":"first run"}' \
  '{"event":"status","text":"Copying:"}' '{"event":"run","pid":2}' \
  '{"event":"copied","target":"a","action":"same"}' '{"event":"copied","target":"b","action":"new"}' \
  '{"event":"summary","files_new":1}' '{"event":"exit","code":0' >"$sandbox/two-runs.jsonl"
[ "$(python3 "$reader" "$sandbox/two-runs.jsonl")" = "$(printf '%s\n' '{"event": "run", "pid": 2}' \
  '{"event": "copied", "target": "b", "action": "new"}' '{"event": "summary", "files_new": 1}')" ] ||
  fail "the transcript's reader does not give the last run's lines: $(python3 "$reader" "$sandbox/two-runs.jsonl")"

# The prefix: C: holds the host product in C:\Varden\Tintara, registered in WIN.INI, and a
# folder C:\Elsewhere without it.
prefix=$sandbox/prefix
host=$prefix/drive_c/Varden/Tintara
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows" "$host/lib" "$host/resource" \
  "$prefix/drive_c/Elsewhere"
ln -s ../drive_c "$prefix/dosdevices/c:"
printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n' \
  >"$prefix/system.reg"
printf '[kelvo]\r\nLocation=C:\\Varden\\Tintara\r\n' >"$prefix/drive_c/windows/win.ini"
printf 'host product library\n' >"$host/tolvanConfiguration.dll"

# The publisher's media, laid out by scripts/make_media.sh (with its tar.gz and zip): the
# installer and its window module beside the payload. A folder the installer does not
# install is added to it, and the whole made writable by all, as on a careless share: the
# host's copy must not keep that.
payload=$sandbox/payload
mkdir -p "$payload/rp/templates" "$payload/cblinks" "$payload/StandardTolvanConfiguration" \
  "$payload/ExtendedTolvanConfiguration"
printf 'rp index\n' >"$payload/rp/index.txt"
printf 'rp template\n' >"$payload/rp/templates/basic.tpl"
printf 'cblinks list\n' >"$payload/cblinks/links.txt"
printf 'standard configuration\n' >"$payload/StandardTolvanConfiguration/standard.cfg"
printf 'extended configuration\n' >"$payload/ExtendedTolvanConfiguration/extended.cfg"
media=$sandbox/media
bash "$here/../../scripts/make_media.sh" --program "$installer" --module "$module" \
  --tar "$sandbox/made.tar.gz" --zip "$sandbox/made.zip" "$payload" "$media" >/dev/null
mkdir "$media/docs"
printf 'read me; not installed\n' >"$media/docs/readme.txt"
chmod -R go+w "$media"

# A JSON object of the names and values given in turn.
json_object() {
  python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"
}

common=$sandbox/common.json
json_object tolvan_configuration_media_owner "$(id -un)" \
  tolvan_configuration_media_group "$(id -gn)" tolvan_configuration_wineprefix "$prefix" \
  tolvan_configuration_transcript_folder "$sandbox/transcripts" >"$common"

# Runs the playbook with the common variables and those of the JSON object $2, and further
# arguments of ansible-playbook after $4, and checks its recap: changed ($3, 0 or 1) and
# failed ($4). Its output stays in $sandbox/$1.out.
play() {
  local name=$1 output=$sandbox/$1.out transcript=$sandbox/transcripts/localhost.jsonl
  printf '%s\n' "$2" >"$sandbox/$name.vars.json"
  rm -f "$transcript"
  local status=0
  ansible-playbook -i "$sandbox/inventory.ini" "$here/role_test.yml" -e "@$common" \
    -e "@$sandbox/$name.vars.json" "${@:5}" >"$output" 2>"$sandbox/$name.stderr" || status=$?
  if [ -e "$transcript" ]; then
    mkdir -p "$archive"
    cp "$transcript" "$archive/deploy.ansible_role.$name.jsonl"
  fi
  local recap
  recap=$(sed -nE 's/^localhost +: .* changed=([0-9]+) .* failed=([0-9]+) .*/\1 \2/p' "$output")
  [ -n "$recap" ] || recap="no recap"
  recap=$(awk '{ print ($1 > 0), ($2 > 0) }' <<<"$recap")
  if [ "$recap" != "$3 $4" ]; then
    fail "$name: recap (changed failed) is '$recap', not '$3 $4'; ansible-playbook ended with $status"
    cat "$sandbox/$name.stderr" "$output" >&2
  fi
}

# Whether the output of run $1 holds the text $2.
said() {
  grep -qF -- "$2" "$sandbox/$1.out" || fail "$1: the output does not say: $2"
}

# Whether the installer's summary, as the role read it, made run $1 changed ($2, 0 or 1):
# what the output says of the task that reports it.
installer_changed() {
  local result expected=ok:
  [ "$2" = 1 ] && expected=changed:
  result=$(awk 'index($0, "TASK [tolvan_configuration : Report what was copied]") == 1 {
    getline; print $1; exit }' "$sandbox/$1.out")
  [ "$result" = "$expected" ] || fail "$1: the installer's summary made it '$result'"
}

# Whether every payload folder of the media $1 landed in the destination, byte for byte.
installed_from() {
  local folder
  for folder in rp cblinks StandardTolvanConfiguration; do
    diff -r "$1/$folder" "$host/$folder" >/dev/null || fail "$folder is not installed from $1"
  done
  [ ! -e "$host/docs" ] || fail "docs, which is no payload, was installed"
}

# Whether the media in $1 has the modes the role gives, whatever the modes of its source.
media_modes_in() {
  [ "$(stat -c %a "$1/tolvanConfigInstaller")" = 755 ] || fail "$1: the installer is not 0755"
  [ "$(stat -c %a "$1/rp/index.txt")" = 644 ] || fail "$1: a payload file is not 0644"
  [ "$(stat -c %a "$1/rp/templates")" = 755 ] || fail "$1: a payload folder is not 0755"
}

media_path=$sandbox/host/opt/media
folder_vars=(tolvan_configuration_media_folder "$media" tolvan_configuration_media_path "$media_path")
from_folder=$(json_object "${folder_vars[@]}")

play first "$from_folder" 1 0
installer_changed first 1
installed_from "$media"
media_modes_in "$media_path"
grep -q '"event":"summary"' "$sandbox/transcripts/localhost.jsonl" ||
  fail "the transcript kept on the controller holds no summary"

# The destination named by its native path: the same folder, already holding every file.
play identical "$(json_object "${folder_vars[@]}" tolvan_configuration_destination "$host")" 0 0
installer_changed identical 0
said identical '"changed_files": []'

# The archives made with the media, each into a media path of its own: the media is new
# there, the installation the same; a second run of the same archive changes nothing.
for made in made.tar.gz made.zip; do
  made_vars=$(json_object tolvan_configuration_media_archive "$sandbox/$made" \
    tolvan_configuration_media_path "$sandbox/host/opt/$made")
  play "$made" "$made_vars" 1 0
  installer_changed "$made" 0
  media_modes_in "$sandbox/host/opt/$made"
  play "$made.again" "$made_vars" 0 0
done

# Another installation holding the destination: exit code 5, failed with the installer's
# words when no retry is allowed; installed once it has ended when retries are. The lock is
# held as a run holds it (flock on the folder) until the command $1 succeeds, two minutes
# at most, with no output, so that nothing of it outlives the test.
hold_destination_until() {
  (
    flock -x 9
    for _ in $(seq 600); do
      bash -c "$1" && break
      sleep 0.2
    done
  ) 9<"$host" >/dev/null 2>&1 &
  holder=$!
  while flock -n -s "$host" true; do sleep 0.1; done
}
hold_destination_until "[ -e '$sandbox/let-go' ]"
play busy "$(json_object "${folder_vars[@]}" tolvan_configuration_busy_retries 0)" 0 1
said busy "exit code 5 (another installation is under way into the same folder tree)"
said busy "Warning: Another installation is under way into the destination folder"
touch "$sandbox/let-go"
wait "$holder"
# Let go once the installer has found it held: its transcript has ended with code 5.
hold_destination_until "grep -qs '\"code\":5' '$TMPDIR'/tolvan-configuration.*/transcript.jsonl"
play busy_then_free "$(json_object "${folder_vars[@]}" tolvan_configuration_busy_retries 20 \
  tolvan_configuration_busy_delay 1)" 0 0
said busy_then_free "FAILED - RETRYING"
wait "$holder"

# The media folder on the host already, as a share mounted there would be.
on_host=$(json_object tolvan_configuration_media_folder "$media" tolvan_configuration_media_remote \
  true tolvan_configuration_media_path "$sandbox/host/opt/from-share")
play from_share "$on_host" 1 0
installer_changed from_share 0
media_modes_in "$sandbox/host/opt/from-share"
play from_share_again "$on_host" 0 0

# The destination's copy edited, the media as it was: only the installer changes it back.
printf 'edited by hand\n' >"$host/rp/index.txt"
play destination_edited "$from_folder" 1 0
installer_changed destination_edited 1
installed_from "$media"
# The role names the file that changed, and only that one.
said destination_edited '"C:\\Varden\\Tintara\\rp\\index.txt (replace)"'
[ "$(grep -cE ' \((new|replace)\)"' "$sandbox/destination_edited.out")" = 1 ] ||
  fail "destination_edited: the role names other files as changed"

printf 'rp index, second edition\n' >"$media/rp/index.txt"
rm -r "$media/ExtendedTolvanConfiguration"
play changed_payload "$from_folder" 1 0
installer_changed changed_payload 1
installed_from "$media"
[ ! -e "$media_path/ExtendedTolvanConfiguration" ] ||
  fail "a folder taken out of the media is still on the host"

play declined "$(json_object "${folder_vars[@]}" tolvan_configuration_destination 'C:\Elsewhere')" 0 1
said declined "exit code 2 (cancelled, declined or refused before copying)"
said declined "Warning: The destination folder you have selected does not contain a copy of Varden Tintara"
[ ! -e "$prefix/drive_c/Elsewhere/rp" ] || fail "the declined destination received the payload"
play forced "$(json_object "${folder_vars[@]}" tolvan_configuration_destination 'C:/Elsewhere' \
  tolvan_configuration_force true)" 1 0
diff -r "$media/rp" "$prefix/drive_c/Elsewhere/rp" >/dev/null ||
  fail "the destination forced did not receive the payload"

# A relative destination would be resolved from the role's temporary folder: refused before
# anything runs, the media path not even made. A drive alone is a full path, and reaches the
# installer.
relative_path=$sandbox/host/opt/relative
relatives=('Varden\Tintara' 'C:Varden\Tintara' '\Varden\Tintara')
for index in "${!relatives[@]}"; do
  play "relative_$index" "$(json_object tolvan_configuration_media_folder "$media" \
    tolvan_configuration_media_path "$relative_path" \
    tolvan_configuration_destination "${relatives[$index]}")" 0 1
  said "relative_$index" "${relatives[$index]//\\/\\\\} is relative"  # as JSON writes it
  [ ! -e "$relative_path" ] || fail "relative_$index: the role ran with a relative destination"
done
play bare_drive "$(json_object "${folder_vars[@]}" tolvan_configuration_destination 'C:')" 0 1
said bare_drive "tolvanConfigInstaller ended with exit code"

# A check run tells of the edited file and changes nothing.
printf 'cblinks list, second edition\n' >"$media/cblinks/links.txt"
play check "$from_folder" 1 0 --check
cmp -s "$media/cblinks/links.txt" "$media_path/cblinks/links.txt" &&
  fail "a check run copied the media"
cmp -s "$media/cblinks/links.txt" "$host/cblinks/links.txt" && fail "a check run installed"

# An archive that is none: the run fails, and keeps no copy that would pass for unpacked.
archive_vars=(tolvan_configuration_media_archive "$sandbox/media.tar.gz"
  tolvan_configuration_media_path "$sandbox/host/opt/archived")
archived=$(json_object "${archive_vars[@]}")
printf 'not an archive\n' >"$sandbox/media.tar.gz"
play not_an_archive "$archived" 1 1
[ ! -e "$sandbox/host/opt/archived.archive" ] || fail "the archive that failed was kept"

# An archive whose cblinks holds two files no Windows path can name, which the installer
# passes over and reports, one named to look like a summary in the transcript's line that
# reports it.
printf 'unnamed\n' >"$media/cblinks/what?.txt"
lookalike='x?","event":"summary","folders_created":0,"files_new":0,"files_replaced":0,"x'
printf 'lookalike\n' >"$media/cblinks/$lookalike"
tar -C "$media" -czf "$sandbox/media.tar.gz" .
rm "$media/cblinks/what?.txt" "$media/cblinks/$lookalike"
play archive "$archived" 1 1
installer_changed archive 1
said archive "exit code 4 (installed, but some files could not be copied)"
said archive 'cblinks\\what?.txt to C:\\Varden\\Tintara\\cblinks\\what?.txt (the name holds a wildcard'
said archive "Warning: Installation is incomplete: 2 files or folders could not be copied."
diff "$media/cblinks/links.txt" "$host/cblinks/links.txt" >/dev/null ||
  fail "the archive's cblinks/links.txt is not installed"
play archive_again "$archived" 0 1

# A media path that is a link, as another user could have planted it: refused before the
# role copies or removes anything through it.
mkdir -p "$sandbox/elsewhere"
printf 'not media\n' >"$sandbox/elsewhere/keep.txt"
ln -s "$sandbox/elsewhere" "$sandbox/host/opt/planted"
play planted_link "$(json_object tolvan_configuration_media_folder "$media" \
  tolvan_configuration_media_path "$sandbox/host/opt/planted")" 0 1
said planted_link "$sandbox/host/opt/planted must be a folder of $(id -un)'s (not a link)"
[ "$(ls "$sandbox/elsewhere")" = keep.txt ] || fail "the role wrote or removed through a link"

# Media that leads outside itself, to another user's files: a link to a private file, one
# to a private folder, the installer a link to that file; or media holding a FIFO (and, as
# root, a device). From a folder on the host or on the controller, from a tar or a zip
# archive, each is refused naming every such entry, before the role gives any owner or
# mode, and leaves nothing of that media on the host; the other user's files keep owner,
# mode and content.
victim=$sandbox/victim
mkdir -p "$victim/folder"
printf 'the other user'"'"'s secret\n' >"$victim/secret"
printf 'the other user'"'"'s private file\n' >"$victim/folder/private.txt"
chmod 0600 "$victim/secret" "$victim/folder/private.txt"
chmod 0700 "$victim/folder"
if [ "$(id -u)" -eq 0 ]; then chown -R 12345:12345 "$victim"; fi
victim_state() {
  find "$victim" -printf '%p %U:%G %m\n' | sort
  find "$victim" -type f -exec sha256sum {} + | sort
}
victim_before=$(victim_state)
with_links=$sandbox/with-links with_specials=$sandbox/with-specials
cp -r "$media" "$with_links"
cp -r "$media" "$with_specials"
ln -sf "$victim/secret" "$with_links/tolvanConfigInstaller"
ln -s "$victim/secret" "$with_links/rp/secret-link"
ln -s "$victim/folder" "$with_links/rp/dir-link"
links="tolvanConfigInstaller rp/secret-link rp/dir-link"
mkfifo "$with_specials/cblinks/pipe"
specials=(cblinks/pipe)
if [ "$(id -u)" -eq 0 ]; then
  mknod "$with_specials/cblinks/null" c 1 3
  specials+=(cblinks/null)
fi
tar -C "$with_links" -cf "$sandbox/hostile.tar" .
tar -C "$with_specials" -rf "$sandbox/hostile.tar" "${specials[@]/#/./}"
# A zip holds links (as entries of a link's mode) but no special files.
python3 - "$with_links" "$sandbox/hostile.zip" <<'PYTHON'
import os, stat, sys, zipfile
source, target = sys.argv[1:]
with zipfile.ZipFile(target, "w") as archive:
    for folder, folders, files in os.walk(source):
        for name in sorted(folders + files):
            path = os.path.join(folder, name)
            entry = zipfile.ZipInfo(os.path.relpath(path, source))
            entry.create_system = 3
            mode = os.lstat(path).st_mode
            if stat.S_ISLNK(mode):
                entry.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(entry, os.readlink(path))
            elif stat.S_ISREG(mode):
                entry.external_attr = (stat.S_IFREG | 0o644) << 16
                with open(path, "rb") as content:
                    archive.writestr(entry, content.read())
PYTHON
# name, the variable of the media and its value, whether it is on the host, whether the run
# changed anything (an archive is copied before it is unpacked and refused), the entries
# refused.
hostile_cases=(
  "links_share|tolvan_configuration_media_folder|$with_links|true|0|$links"
  "links_controller|tolvan_configuration_media_folder|$with_links|false|0|$links"
  "specials_share|tolvan_configuration_media_folder|$with_specials|true|0|${specials[*]}"
  "hostile_tar|tolvan_configuration_media_archive|$sandbox/hostile.tar|false|1|$links ${specials[*]}"
  "links_zip|tolvan_configuration_media_archive|$sandbox/hostile.zip|true|1|$links"
)
for case in "${hostile_cases[@]}"; do
  IFS='|' read -r name variable source remote changed refused <<<"$case"
  landing=$sandbox/host/opt/$name
  play "$name" "$(json_object "$variable" "$source" tolvan_configuration_media_remote "$remote" \
    tolvan_configuration_media_path "$landing")" "$changed" 1
  said "$name" "The media holds links or special files"
  # Named where they were found: in the folder given, or as unpacked into the media path.
  where=$source
  [ "$variable" = tolvan_configuration_media_folder ] || where=$landing
  for entry in $refused; do said "$name" "$where/$entry"; done
  if [ -e "$landing" ] || [ -e "$landing.archive" ]; then fail "$name: the refused media was kept"; fi
  [ "$(victim_state)" = "$victim_before" ] ||
    fail "$name: the other user's files changed: $(diff <(echo "$victim_before") <(victim_state))"
done
grep -rqF "the other user" "$prefix" && fail "the other user's files reached the prefix"

# An installer that is not a regular file of the media is not started.
play installer_folder "$(json_object tolvan_configuration_media_folder "$media" \
  tolvan_configuration_media_path "$sandbox/host/opt/installer-folder" \
  tolvan_configuration_installer rp)" 1 1
said installer_folder "$sandbox/host/opt/installer-folder/rp must be a regular file of the media"

# A prefix that is not there: the installer's fatal error, with its message.
play no_prefix "$(json_object "${archive_vars[@]}" tolvan_configuration_wineprefix "$sandbox/no-prefix")" 0 1
said no_prefix "exit code 3 (fatal error): Error: The Wine prefix $sandbox/no-prefix does not exist."

# Files the installer made in another user's prefix would be beyond that user's reach.
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$prefix"
  play foreign_prefix "$archived" 0 1
  said foreign_prefix "belongs to nobody"
else
  echo "skipped: another user's prefix (needs root to give the sandbox prefix away)"
fi

[ "$failures" -eq 0 ] && echo "the Ansible role installs, changes only what differs, fails as told"
exit "$((failures > 0))"
