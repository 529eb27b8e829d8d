#!/usr/bin/env bash
# The Ansible role rolled out to a fleet of HOSTS hosts (connection local, each host its
# own Wine prefix and media path on this machine), in batches of a third of them with
# forks: the good hosts install, the hosts whose prefix is missing or whose media lacks
# the installer fail with the installer's or the role's words, and a second pass changes
# nothing. Prints the wall time of each pass per host. Everything lives in a temporary
# folder; no configuration of the machine is read.
#   ansible_fleet_test.sh INSTALLER MODULE [HOSTS]
set -euo pipefail
installer=$(realpath "$1") module=$(realpath "$2") hosts=${3:-50}
here=$(cd "$(dirname "$0")" && pwd)
roles=$(cd "$here/../../deploy/ansible/roles" && pwd)
command -v ansible-playbook >/dev/null || { echo "FAIL: ansible-playbook is missing" >&2; exit 1; }

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/tci-fleet-XXXXXX")
trap '[ -n "${KEEP_SANDBOX:-}" ] || rm -rf "$sandbox"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^ANSIBLE_' || true)
unset WINEPREFIX
export HOME=$sandbox/home WINEDEBUG=-all TMPDIR=$sandbox/tmp
mkdir -p "$HOME" "$TMPDIR"
: >"$sandbox/ansible.cfg"
export ANSIBLE_CONFIG=$sandbox/ansible.cfg ANSIBLE_HOME=$sandbox/ansible-home \
  ANSIBLE_LOCAL_TEMP=$sandbox/ansible-local ANSIBLE_REMOTE_TMP=$sandbox/ansible-remote \
  ANSIBLE_ROLES_PATH=$roles ANSIBLE_COLLECTIONS_PATH=$sandbox/collections \
  ANSIBLE_STDOUT_CALLBACK=ansible.builtin.default ANSIBLE_NOCOLOR=1 \
  ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_LOCALHOST_WARNING=0 ANSIBLE_FORKS=6

# The publisher's media, once, on the controller, as a publisher makes it.
payload=$sandbox/payload
mkdir -p "$payload/rp/templates" "$payload/cblinks" "$payload/StandardTolvanConfiguration"
printf 'rp index\n' >"$payload/rp/index.txt"
printf 'rp template\n' >"$payload/rp/templates/basic.tpl"
printf 'cblinks list\n' >"$payload/cblinks/links.txt"
printf 'standard configuration\n' >"$payload/StandardTolvanConfiguration/standard.cfg"
bash "$here/../../scripts/make_media.sh" --program "$installer" --module "$module" \
  --tar "$sandbox/media.tar.gz" "$payload" "$sandbox/media" >/dev/null

# A prefix whose C: holds the host product, registered in WIN.INI.
make_prefix() {
  local prefix=$1 host=$1/drive_c/Varden/Tintara
  mkdir -p "$prefix/dosdevices" "$prefix/drive_c/windows" "$host/lib" "$host/resource"
  ln -s ../drive_c "$prefix/dosdevices/c:"
  printf 'WINE REGISTRY Version 2\n\n#arch=win32\n\n' >"$prefix/system.reg"
  printf '[kelvo]\r\nLocation=C:\\Varden\\Tintara\r\n' >"$prefix/drive_c/windows/win.ini"
  printf 'host product library\n' >"$host/tolvanConfiguration.dll"
}

# Every tenth host has no prefix, and every tenth from the fifth on names an installer
# the media does not hold: the broken ones.
inventory=$sandbox/inventory.ini
{
  echo '[fleet]'
  for n in $(seq -w 1 "$hosts"); do
    mkdir -p "$sandbox/hosts/$n"
    line="ws-$n ansible_connection=local tolvan_configuration_media_path=$sandbox/hosts/$n/media"
    line+=" tolvan_configuration_wineprefix=$sandbox/hosts/$n/prefix"
    if [ $((10#$n % 10)) -eq 0 ]; then
      :
    elif [ $((10#$n % 10)) -eq 5 ]; then
      make_prefix "$sandbox/hosts/$n/prefix"
      line+=" tolvan_configuration_installer=tolvanConfigInstaller.missing"
    else
      make_prefix "$sandbox/hosts/$n/prefix"
    fi
    echo "$line"
  done
  echo '[fleet:vars]'
  echo 'ansible_python_interpreter="{{ ansible_playbook_python }}"'
  echo "tolvan_configuration_media_archive=$sandbox/media.tar.gz"
  echo "tolvan_configuration_media_owner=$(id -un)"
  echo "tolvan_configuration_media_group=$(id -gn)"
} >"$inventory"

# Runs pass $1 and checks each host's recap: a good host changed ($2, 0 or 1) and not
# failed, a broken one failed; prints the pass's wall time.
pass() {
  local name=$1 output=$sandbox/$1.out began ended n recap
  began=$(date +%s.%N)
  ansible-playbook -i "$inventory" "$here/fleet_test.yml" -e fleet_batch=$(((hosts + 2) / 3)) \
    >"$output" 2>"$sandbox/$name.stderr" || true
  ended=$(date +%s.%N)
  for n in $(seq -w 1 "$hosts"); do
    recap=$(sed -nE "s/^ws-$n +: .* changed=([0-9]+) .* failed=([0-9]+) .*/\1 \2/p" "$output" |
      awk '{ print ($1 > 0), ($2 > 0) }')
    case $((10#$n % 10)) in
      0 | 5) [ "${recap#* }" = 1 ] || fail "$name: ws-$n, which is broken, did not fail ($recap)" ;;
      *) [ "$recap" = "$2 0" ] || fail "$name: ws-$n: (changed failed) is '$recap', not '$2 0'" ;;
    esac
  done
  awk -v name="$name" -v hosts="$hosts" -v began="$began" -v ended="$ended" 'BEGIN {
    printf "%s: %d hosts in %.1f s, %.2f s a host\n", name, hosts, ended - began, (ended - began) / hosts }'
}

pass first 1
for n in $(seq -w 1 "$hosts"); do
  case $((10#$n % 10)) in
    0) grep -q "^fatal: \[ws-$n\].*exit code 3 (fatal error): Error: The Wine prefix" "$sandbox/first.out" ||
         fail "ws-$n: no prefix, but not failed with the installer's words" ;;
    5) grep -q "^fatal: \[ws-$n\].*tolvanConfigInstaller.missing must be a regular file of the media" \
         "$sandbox/first.out" || fail "ws-$n: no installer, but not failed with the role's words" ;;
    *) diff -r "$payload/rp" "$sandbox/hosts/$n/prefix/drive_c/Varden/Tintara/rp" >/dev/null ||
         fail "ws-$n: the payload is not installed" ;;
  esac
done
# Nothing left to do on the good hosts; the broken ones fail again, the same way.
pass second 0

[ "$failures" -eq 0 ] && echo "the fleet installs where it can, fails with the words, changes nothing twice"
exit "$((failures > 0))"
