# Sourced by the tests that run the real program as processes of their own: the checks and their
# count, whether a process has ended, and the processes started (listed in `pids`, killed at exit).
pids=()
failures=0
passes=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "PASS: $1"; passes=$((passes + 1)); else echo "FAIL: $1"; failures=$((failures + 1)); fi
}
ended() {  # ended PID: the reaper may be late, so the state is read rather than kill -0
  ! grep -qs '^State:.*[RSDT]' "/proc/$1/status"
}
wait_ended() {  # wait_ended PID [TENTHS]: polls for at most TENTHS tenths of a second (100)
  local _
  for _ in $(seq "${2:-100}"); do ended "$1" && return 0; sleep 0.1; done
  ended "$1"
}
kill_started() { local p; for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; }
report() { echo "$passes passed, $failures failed"; [[ $failures -eq 0 ]]; }
