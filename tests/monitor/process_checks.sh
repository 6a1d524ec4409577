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
