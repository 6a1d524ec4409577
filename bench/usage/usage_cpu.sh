#!/usr/bin/env bash
# The program's CPU with the usage history against without it, in the same run: two instances side
# by side (offscreen, 1 s ticks) in one network namespace with 10 adapters, one keeping its history
# in a store, the other with no place for one (no HOME, no XDG_DATA_HOME). CPU is the run time of all
# threads from /proc/PID/task/*/schedstat over the stretch.
# Usage: sudo bench/usage/usage_cpu.sh BUILD [SECONDS] [ROUNDS]
set -uo pipefail
build=$(realpath "${1:?build folder}")
seconds=${2:-180}
rounds=${3:-1}
source "$(dirname "$0")/../../tests/e2e/e2e_lib.sh"
require_root "a network namespace"
make_scratch usage-cpu
hold_namespace NS_A || skip "cannot make a network namespace"
mapfile -d '' IN_NS_A < <(namespace_prefix "$NS_A")
for i in 1 2 3 4 5; do
  "${IN_NS_A[@]}" ip link add "h28a$i" type veth peer name "h28b$i"
  "${IN_NS_A[@]}" ip link set "h28a$i" up
  "${IN_NS_A[@]}" ip link set "h28b$i" up
done
mkdir -m 700 "$work/xdg"

cpu_ns() {  # run time of every thread of a process, in nanoseconds
  local total=0 f
  for f in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$f" && total=$((total + run))
  done
  echo "$total"
}

for ((round = 1; round <= rounds; round++)); do
  pids=()
  for kind in store none; do
    dir=$work/$round-$kind
    mkdir -p "$dir/data"
    # Either may take instance number 0 or 1.
    for n in 0 1; do printf '[vesmo]\r\ninterval=0\r\n' >"$dir/vesmo$n.ini"; done
    if [[ $kind == store ]]; then
      (cd "$dir" && exec env XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$dir/data" \
        "${IN_NS_A[@]}" "$build/bin/vesmo") >"$dir/log" 2>&1 &
    else
      (cd "$dir" && exec env -u HOME -u XDG_DATA_HOME XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen \
        "${IN_NS_A[@]}" "$build/bin/vesmo") >"$dir/log" 2>&1 &
    fi
    started $!
    pids+=($!)
  done
  sleep 20  # start-up done, the first write made
  before=("$(cpu_ns "${pids[0]}")" "$(cpu_ns "${pids[1]}")")
  sleep "$seconds"
  after=("$(cpu_ns "${pids[0]}")" "$(cpu_ns "${pids[1]}")")
  for k in 0 1; do
    kind=$([[ $k == 0 ]] && echo "with the store" || echo "without      ")
    ms=$(((${after[$k]} - ${before[$k]}) / 1000000))
    echo "round $round $kind: $ms ms CPU in $seconds s = $((ms * 60 / seconds)) ms per minute"
  done
  ls -l "$work/$round-store/data/vesmo/usage.sqlite3" | awk '{print "store: " $5 " bytes"}'
  end_processes "${pids[@]}"
done
