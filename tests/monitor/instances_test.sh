#!/usr/bin/env bash
# Two real instances in one folder keep their own settings files, whichever closes first; a killed
# instance's number is free again; instances of an unprivileged user started with and without a
# runtime folder (as from su, cron or ssh) count together. Usage: instances_test.sh PATH_TO_VESMO
set -euo pipefail
vesmo=$(realpath "$1")
source "$(dirname "$0")/process_checks.sh"
enter_offscreen_scratch instances
holds_number() {  # holds_number PID N: the instance took number N
  for _ in $(seq 100); do
    ls -l "/proc/$1/fd" 2>/dev/null | grep -q "vesmo\.$2\.lock" && return 0
    sleep 0.1
  done
  return 1
}
start() { "$vesmo" >/dev/null 2>&1 & started $!; }  # its id in $!

# The second instance reads vesmo1.ini: give it a value of its own.
printf '[vesmo]\r\ncolor0=255\r\n' > vesmo1.ini
start; a=$!; check "the first instance takes number 0" holds_number "$a" 0
start; b=$!; check "the second instance takes number 1" holds_number "$b" 1
# Closed first-started first: each still writes back its own file.
wait_until 10 catches_signals "$a" || true; kill -TERM "$a" || true; check "the first instance ends on SIGTERM" wait_until 10 process_ended "$a"
wait_until 10 catches_signals "$b" || true; kill -TERM "$b" || true; check "the second instance ends on SIGTERM" wait_until 10 process_ended "$b"
check "vesmo0.ini is the first instance's (default background)" grep -q '^color0=8421376' vesmo0.ini
check "vesmo1.ini is the second instance's (its own background)" grep -q '^color0=255' vesmo1.ini
check "vesmo1.ini was written at close (all keys present)" grep -q '^scale=' vesmo1.ini

# A killed instance gives its number back.
rm -f vesmo0.ini vesmo1.ini
start; c=$!; check "a new instance takes number 0 again" holds_number "$c" 0
kill -KILL "$c"; wait_until 10 process_ended "$c" || true
start; d=$!; check "after a SIGKILL the next instance takes 0" holds_number "$d" 0
wait_until 10 catches_signals "$d" || true; kill -TERM "$d"; wait_until 10 process_ended "$d" || true
check "it wrote vesmo0.ini and no other file" test -f vesmo0.ini -a ! -e vesmo1.ini

# One with the session's runtime folder, one without: they share the folder, so they count together.
as_user=()
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 755 "$work"
user_vesmo=$vesmo
((${#as_user[@]} == 0)) || user_vesmo=$(program_for_user "$vesmo" "$work/bin")
shared=$work/shared
mkdir -m 700 "$shared" "$work/user-run"
((${#as_user[@]} == 0)) || chown 65534:65534 "$shared" "$work/user-run"
in_shared() {  # in_shared ENV...: an instance in the shared folder, as the user
  (cd "$shared" && exec env "$@" HOME="$shared" "${as_user[@]}" "$user_vesmo") >/dev/null 2>&1 &
  started $!
}
in_shared XDG_RUNTIME_DIR="$work/user-run"; e=$!
check "with a runtime folder: number 0" holds_number "$e" 0
in_shared -u XDG_RUNTIME_DIR; f=$!
check "without one: number 1" holds_number "$f" 1
{ wait_until 10 catches_signals "$e" && wait_until 10 catches_signals "$f"; } || true
kill -TERM "$e" "$f" || true
wait_until 10 process_ended "$e" || true
wait_until 10 process_ended "$f" || true
check "each wrote a file of its own" test -f "$shared/vesmo0.ini" -a -f "$shared/vesmo1.ini"

report
