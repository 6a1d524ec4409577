#!/usr/bin/env bash
# The usage history of the real program against the kernel's counters, with known traffic between two
# network namespaces: restarts, SIGKILL then a start in the same boot, two instances at once, a counter
# reset (the adapter made again), and a boot id swapped through the module's root. After each scenario
# the store's total of the adapter equals the kernel's growth since the store first saw it.
# Usage: usage_kernel_test.sh VESMO NETPACE
set -uo pipefail
vesmo=$(realpath "$1")
netpace=$(realpath "$2")
source "$(dirname "$0")/../e2e/e2e_lib.sh"
require_root "network namespaces"
require_commands ip nsenter unshare setpriv python3
make_scratch usage-kernel "The store and the logs"
mkdir -m 700 "$work/xdg" "$work/run"
export XDG_RUNTIME_DIR=$work/xdg QT_QPA_PLATFORM=offscreen
root=$work/root  # the module's filesystem root, with a boot id of the test's own
mkdir -p "$root/proc/sys/kernel/random"
echo 11111111-2222-3333-4444-555555555555 >"$root/proc/sys/kernel/random/boot_id"

make_namespaces || skip "cannot make network namespaces"
readonly KEY=02-56-45-53-00-0A  # veth-a's address, the adapter's id in the store
"${IN_NS_B[@]}" "$netpace" sink 9000 600 >"$work/sink.log" 2>&1 &
started $!
"${IN_NS_A[@]}" "$netpace" sink 9001 600 >>"$work/sink.log" 2>&1 &
started $!

kernel_bytes() {  # "RECEIVED SENT" of veth-a as the kernel counts them
  echo "$("${IN_NS_A[@]}" cat /sys/class/net/veth-a/statistics/rx_bytes)" \
    "$("${IN_NS_A[@]}" cat /sys/class/net/veth-a/statistics/tx_bytes)"
}

stored_bytes() {  # "RECEIVED SENT" of veth-a over the store's days
  "$vesmo" --usage --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
a = [x for x in d["adapters"] if x["id"] == sys.argv[1]]
print(sum(x["received"] for x in a[0]["days"]) if a else -1, sum(x["sent"] for x in a[0]["days"]) if a else -1)' "$KEY"
}

send() {  # send SECONDS: 4 Mbit/s from A to B, 1 Mbit/s back
  "${IN_NS_B[@]}" "$netpace" send 10.199.0.1 9001 1000000 "$1" 500 >>"$work/send.log" 2>&1 &
  "${IN_NS_A[@]}" "$netpace" send 10.199.0.2 9000 4000000 "$1" 1000 >>"$work/send.log" 2>&1
  wait $!
}

instance_pids=()
start_instance() {  # start_instance [ENV...]: one more instance in namespace A, in its own folder
  local dir=$work/instance${#instance_pids[@]}
  mkdir -p "$dir"
  (cd "$dir" && exec env VESMO_IPHLP_ROOT="$root" "$@" "${IN_NS_A[@]}" "$vesmo") >>"$work/vesmo.log" 2>&1 &
  started $!
  instance_pids+=($!)
}

stop_instances() {  # stop_instances SIGNAL
  local pid
  for pid in "${instance_pids[@]}"; do kill "-$1" "$pid" 2>/dev/null; done
  for pid in "${instance_pids[@]}"; do wait_until 20 process_ended "$pid"; wait "$pid" 2>/dev/null; done
  instance_pids=()
}

# The growth the store should hold: the kernel's, since the counters the store first saw, plus what
# an adapter made again (or a boot that is new to the store) starts from zero.
expected_rx=0 expected_tx=0 base_rx=0 base_tx=0
rebase() { read -r base_rx base_tx < <(kernel_bytes); }
grown() {  # adds the kernel's growth since the last rebase to the expectation, and rebases
  local rx tx
  read -r rx tx < <(kernel_bytes)
  expected_rx=$((expected_rx + rx - base_rx)) expected_tx=$((expected_tx + tx - base_tx))
  base_rx=$rx base_tx=$tx
}

largest_difference=0
store_matches() { [[ $(stored_bytes) == "$expected_rx $expected_tx" ]]; }
check_store() {  # check_store NAME: polls until the store holds the expected total
  local got rx tx d
  if wait_until 30 store_matches; then
    pass "$1 (store $expected_rx/$expected_tx bytes = kernel)"
    return
  fi
  got=$(stored_bytes)
  read -r rx tx <<<"$got"
  for d in $((rx - expected_rx)) $((tx - expected_tx)); do
    ((d < 0)) && d=$((-d))
    ((d > largest_difference)) && largest_difference=$d
  done
  fail "$1" "store $got, kernel growth $expected_rx $expected_tx"
}
adapter_stored() { [[ $(stored_bytes) != "-1 -1" ]]; }

# 1. A first run: the store begins with the counters it first sees; traffic while it runs counts.
send 1  # traffic before any store existed is not put on today
rebase
start_instance
wait_until 20 adapter_stored || fail "the first instance wrote no store" "$(tail -3 "$work/vesmo.log")"
send 2
grown
stop_instances TERM
check_store "traffic while one instance ran, ended by SIGTERM"
mode=$(stat -c %a "$XDG_DATA_HOME/vesmo/usage.sqlite3")
check "the store is readable by its owner only ($mode)" "" test "$mode" = 600

# 2. Traffic while none runs, then SIGKILL before the minute's write: the next start counts both.
send 1
grown
start_instance
check_store "traffic while no instance ran counts at the next start"
send 2
grown
stop_instances KILL
start_instance
check_store "traffic before a SIGKILL counts at the next start in the same boot"

# 3. Two instances at once count each byte once, whichever writes first.
start_instance
send 2
grown
stop_instances TERM
check_store "two instances at once add each byte once"

# 4. The adapter made again (a driver reload): its counters start from zero and count from there.
"${IN_NS_A[@]}" ip link del veth-a
"${IN_NS_A[@]}" ip link add veth-a address 02:56:45:53:00:0a type veth peer name veth-b \
  address 02:56:45:53:00:0b netns "$NS_B"
"${IN_NS_A[@]}" ip addr add 10.199.0.1/24 dev veth-a
"${IN_NS_B[@]}" ip addr add 10.199.0.2/24 dev veth-b
"${IN_NS_A[@]}" ip link set veth-a up && "${IN_NS_B[@]}" ip link set veth-b up
"${IN_NS_A[@]}" ip neigh replace 10.199.0.2 lladdr 02:56:45:53:00:0b dev veth-a nud permanent
"${IN_NS_B[@]}" ip neigh replace 10.199.0.1 lladdr 02:56:45:53:00:0a dev veth-b nud permanent
base_rx=0 base_tx=0
send 1
grown
start_instance
check_store "a counter that went down (the adapter made again) counts from zero"

# 5. Another boot (the boot id swapped under the module's root): the counters since boot count whole,
# although here they are the same boot's.
stop_instances TERM
echo 66666666-7777-8888-9999-000000000000 >"$root/proc/sys/kernel/random/boot_id"
base_rx=0 base_tx=0
grown
start_instance
check_store "after a reboot the counters since boot count in full"
stop_instances TERM

echo "largest store-vs-kernel difference: $largest_difference bytes"
echo "$E2E_PASSES passed, $E2E_FAILURES failed"
((E2E_FAILURES == 0))
