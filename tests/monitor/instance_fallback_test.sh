#!/usr/bin/env bash
# Instance numbers when the place beside the settings files cannot be used: the next private place
# hands them out, so two running instances never share a settings file; with no place at all an
# instance writes nothing; an unprivileged user's file in a folder that takes no new file is still
# saved. Runs in a private mount namespace with its own /tmp, so that the shared
# temporary folder's fallback can be taken by "another user" first.
# Usage: instance_fallback_test.sh VESMO
set -euo pipefail
vesmo=$(realpath "$1")
source "$(dirname "$0")/process_checks.sh"
if [[ -z ${VESMO_PRIVATE_TMP:-} ]]; then
  require_root "a private mount namespace"
  require_commands unshare
  VESMO_PRIVATE_TMP=1 exec unshare -m --propagation private "$0" "$@"
fi
# A program built under /tmp (a checkout there) stays where it is: its folder, held open before
# the fresh /tmp covers it, is bound at its old path inside the new one.
program_dir=$(dirname "$vesmo")
exec {program_dir_fd}<"$program_dir"
mount -t tmpfs -o mode=1777 vesmo-test /tmp
if [[ $program_dir == /tmp/* ]]; then
  mkdir -p "$program_dir"
  # mount would otherwise resolve the descriptor's name to the new, empty folder.
  mount --no-canonicalize --bind "/proc/$$/fd/$program_dir_fd" "$program_dir"
fi
exec {program_dir_fd}<&-
holds() {  # holds PID FILE: the instance holds that lock file open
  for _ in $(seq 100); do
    [[ $(ls -l "/proc/$1/fd" 2>/dev/null) == *" -> $2"* ]] && return 0
    sleep 0.1
  done
  return 1
}
start() { "$@" "$vesmo" >/dev/null 2>&1 & started $!; }  # its id in $!

work=/tmp/work
mkdir -p "$work/home"
mkdir -m 700 "$work/run" "$work/.vesmo-instances" /tmp/vesmo-0
# Another user made the place beside the settings files and the shared fallback first.
chown 65534:65534 "$work/.vesmo-instances" /tmp/vesmo-0
export XDG_RUNTIME_DIR=$work/run HOME=$work/home QT_QPA_PLATFORM=offscreen
unset XDG_CACHE_HOME
cd "$work"
cache=$work/home/.cache/vesmo

start
a=$!
check "the first instance holds number 0 in the cache folder" holds "$a" "$cache/vesmo.0.lock"
start
b=$!
check "the second instance holds number 1 there" holds "$b" "$cache/vesmo.1.lock"
check "nothing was made in the other user's folders" \
  test -z "$(find "$work/.vesmo-instances" /tmp/vesmo-0 -mindepth 1)"
wait_until 10 catches_signals "$a" || true
wait_until 10 catches_signals "$b" || true
kill -TERM "$a" "$b"
wait_until 10 process_ended "$a" || true
wait_until 10 process_ended "$b" || true
check "each wrote a file of its own" test -f vesmo0.ini -a -f vesmo1.ini

# No place at all: the file it read is left as it is.
printf '[form]\r\nTop=7\r\n' >vesmo0.ini
start env -u HOME
c=$!
check "an instance without a place starts" wait_until 10 catches_signals "$c"
kill -TERM "$c"
check "it ends" wait_until 10 process_ended "$c"
check "it wrote nothing" test "$(cat vesmo0.ini)" = "$(printf '[form]\r\nTop=7\r\n')"

# An unprivileged user's own file in a folder that takes no new file (root's): the numbers come
# from the shared fallback, and the close writes the file in place.
if command -v setpriv >/dev/null; then
  locked=/tmp/locked
  mkdir -m 755 "$locked"
  mkdir -m 700 /tmp/user-run
  printf '[vesmo]\r\ncolor0=255\r\n' >"$locked/vesmo0.ini"
  chown 65534:65534 "$locked/vesmo0.ini" /tmp/user-run
  user_vesmo=$(program_for_user "$vesmo" /tmp/user-bin)
  (cd "$locked" && exec setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME=/nonexistent XDG_RUNTIME_DIR=/tmp/user-run "$user_vesmo") >/dev/null 2>/tmp/user-err &
  d=$!
  started "$d"
  check "the user's instance holds number 0 in the shared fallback" holds "$d" /tmp/vesmo-65534/vesmo.0.lock
  wait_until 10 catches_signals "$d" || true
  kill -TERM "$d"
  check "it ends" wait_until 10 process_ended "$d"
  check "its file is written in place (all keys, its own background)" \
    sh -c "grep -q '^scale=' $locked/vesmo0.ini && grep -q '^color0=255' $locked/vesmo0.ini"
  check "nothing else is made in that folder" test "$(ls -A "$locked")" = vesmo0.ini
  check "no failure is reported" sh -c "! grep -q 設定ファイル /tmp/user-err"
fi

report
