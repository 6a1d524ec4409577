# Sourced first by the shell-driven tests and benchmarks: the project's root, how a skip reaches ctest,
# waiting for a state, ending the processes a script started (by id, never by name), and one scratch
# folder removed at the exit. Each script keeps its own `set` line: the options change what its
# pipelines and checks mean.
[[ -n ${vesmo_prelude_loaded:-} ]] && return 0
vesmo_prelude_loaded=1

vesmo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# ctest counts this exit status as a skip (SKIP_RETURN_CODE of these tests).
readonly VESMO_SKIP=77

skip() {
  echo "SKIP: $*"
  exit "$VESMO_SKIP"
}

# Skips unless every named command is there.
require_commands() {
  local c
  for c in "$@"; do command -v "$c" >/dev/null 2>&1 || skip "$c is not installed"; done
}

require_root() {  # require_root WHAT: skips unless root, which WHAT needs
  [[ $(id -u) -eq 0 ]] || skip "needs root for $1"
}

wait_until() {  # wait_until SECONDS COMMAND...: polls every 0.1 s for SECONDS of wall-clock time
  local deadline=$((${EPOCHREALTIME//[!0-9]/} + $1 * 1000000))
  shift
  until "$@" >/dev/null 2>&1; do
    ((${EPOCHREALTIME//[!0-9]/} < deadline)) || return 1
    sleep 0.1
  done
}

# PID 1 may reap late and kill -0 succeeds on a zombie: a process has ended when it is gone or a zombie.
process_ended() {
  local state
  state=$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 0
  [[ -z $state || $state == Z || $state == X ]]
}

process_running() { ! process_ended "$1"; }

# Only a child of this shell is ours: an id that ended long ago may name another's process by now.
started_here() {
  local stat fields
  { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
  read -r -a fields <<<"${stat##*) }"  # the name in parentheses may hold spaces
  [[ ${fields[1]} == "$$" ]]
}

# Ends processes this shell started, by id: SIGTERM to each, up to 5 s to end, then SIGKILL; reaped.
end_processes() {
  local pid mine=()
  for pid in "$@"; do
    [[ -n $pid ]] && process_running "$pid" && started_here "$pid" && kill "$pid" 2>/dev/null && mine+=("$pid")
  done
  for pid in "${mine[@]}"; do
    wait_until 5 process_ended "$pid" || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  return 0
}

end_process() { end_processes "$1"; }

# ---- What the exit ends and removes ----

started_pids=()  # ended at the exit, the newest first
started() { started_pids=("$@" "${started_pids[@]}"); }

exit_steps=()  # functions run at the exit after the processes have ended, the newest first
at_exit() {  # at_exit FUNCTION: once, however often it is asked
  [[ " ${exit_steps[*]} " == *" $1 "* ]] || exit_steps=("$1" "${exit_steps[@]}")
}

scratch=""  # $work as make_scratch made it: a script's own $work is left alone
scratch_label=""
make_scratch() {  # make_scratch NAME [LABEL]: $work, removed at the exit; kept as LABEL when the script fails
  work=$(mktemp -d "/tmp/vesmo-$1.XXXXXX")
  scratch=$work
  # The programs a script starts keep their usage history here, not in the user's own.
  export XDG_DATA_HOME=$work/data
  scratch_label=${2:-}
}

_prelude_exit() {
  local status=$? step
  end_processes "${started_pids[@]}"
  for step in "${exit_steps[@]}"; do "$step" || true; done
  if [[ -n $scratch ]]; then
    if [[ -n $scratch_label && $status -ne 0 && $status -ne $VESMO_SKIP ]]; then
      echo "$scratch_label kept in $scratch"
    else
      rm -rf "$scratch"
    fi
  fi
}
trap _prelude_exit EXIT
trap 'exit 1' INT TERM
