#!/usr/bin/env bash
# The real program with a store it cannot write: a full disk and a read-only folder (a small tmpfs in
# a private mount namespace). It goes on running, and what it could not write is written at the next
# chance, here its close. Usage: usage_faults_test.sh VESMO
set -uo pipefail
vesmo=$(realpath "$1")
if [[ -z ${VESMO_PRIVATE_MOUNTS:-} ]]; then
  [[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root for a private mount namespace"; exit 77; }
  exec env VESMO_PRIVATE_MOUNTS=1 unshare -m --propagation private "$0" "$@"
fi
source "$(dirname "$0")/../support/script_prelude.sh"
make_scratch usage-faults
mkdir -m 700 "$work/xdg" "$work/run" "$work/data"
export XDG_RUNTIME_DIR=$work/xdg QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=$work/data
mount -t tmpfs -o size=256k vesmo-usage "$work/data" || skip "cannot mount a tmpfs"
unmount_data() { umount "$work/data"; }
at_exit unmount_data  # before the scratch folder goes: a mount point cannot be removed
failures=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then echo "PASS: $name"; else echo "FAIL: $name"; failures=$((failures + 1)); fi
}
has_adapters() { "$vesmo" --usage --json | python3 -c 'import json, sys; sys.exit(not json.load(sys.stdin)["adapters"])'; }
# Start-up is done once the instance catches SIGHUP, SIGINT and SIGTERM (bits 0, 1, 14 of SigCgt):
# its first write has been handed to the recorder then.
catches_signals() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n $mask ]] && (((16#$mask & 0x4003) == 0x4003))
}

run_with_fault() {  # run_with_fault NAME MAKE_FAULT UNDO_FAULT
  local name=$1 pid
  rm -rf "${work:?}/data/"*
  "$2"
  (cd "$work/run" && exec "$vesmo") >"$work/$name.log" 2>&1 &
  pid=$!
  started "$pid"
  check "$name: the program starts" wait_until 30 catches_signals "$pid"
  check "$name: nothing is in the store yet" eval '! has_adapters 2>/dev/null'
  check "$name: the program goes on" process_running "$pid"
  "$3"
  kill -TERM "$pid"
  wait_until 20 process_ended "$pid"
  wait "$pid"
  check "$name: it ended as asked ($?)" test $? -eq 0
  check "$name: written at the close, the next chance" has_adapters
}

fill_disk() { head -c 1M /dev/zero >"$work/data/fill" 2>/dev/null; mkdir -p "$work/data/vesmo" || true; }
free_disk() { rm -f "$work/data/fill"; }
read_only() { mount -o remount,ro "$work/data"; }
writable() { mount -o remount,rw "$work/data"; }
run_with_fault "full disk" fill_disk free_disk
run_with_fault "read-only folder" read_only writable
echo "$failures failed"
((failures == 0))
