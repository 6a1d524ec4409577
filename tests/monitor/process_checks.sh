# Sourced by the tests that run the real program as processes of their own: the checks and their
# count (the prelude ends the processes listed with `started` at the exit).
source "$(dirname "${BASH_SOURCE[0]}")/../support/script_prelude.sh"
failures=0
passes=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "PASS: $1"; passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi
}
# The scratch folder as the current folder, with a runtime folder of its own, and Qt offscreen.
enter_offscreen_scratch() {  # enter_offscreen_scratch NAME
  make_scratch "$1"
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
  cd "$work"
}
report() { echo "$passes passed, $failures failed"; [[ $failures -eq 0 ]]; }
# The program and its module copied into FOLDER (made, mode 755), for a run as another user: the
# build may sit in a folder only its owner can enter. Prints the copy's path.
program_for_user() {  # program_for_user PROGRAM FOLDER
  mkdir -p "$2"
  chmod 755 "$2"
  cp "$1" "$(dirname "$1")/vesmo-iphlp.so" "$2/"
  echo "$2/$(basename "$1")"
}
# Start-up is over once the instance catches SIGHUP, SIGINT and SIGTERM (bits 0, 1 and 14 of
# SigCgt): a signal then closes it as a session's end does, its settings saved. Before, the default
# action ends it with nothing written.
catches_signals() {  # catches_signals PID
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n $mask ]] && (((16#$mask & 0x4003) == 0x4003))
}
