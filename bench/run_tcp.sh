#!/bin/sh
# GetTcpTable at 10000 and 50000 loopback TCP sockets, beside a bare sock_diag dump and
# `ss -tan state all > /dev/null`, in one run per size. Each size gets a fresh network namespace
# (so closed sockets of the previous load do not linger in the table), loaded by several holder
# processes, since one process may hold at most 20000 descriptors. Needs root.
# Each namespace has no name: a holder process of this script keeps it, and the kernel removes it
# when the holder ends, which it does with the script, however the script ends.
# Usage: bench/run_tcp.sh [build-folder] [extra benchmark options...]
set -eu

BUILD=${1:-build}
[ $# -gt 0 ] && shift
BIN=$(cd "$BUILD/bin" && pwd)
PER_HOLDER=5000
WORK=$(mktemp -d)
NS=""        # a file that opens the size's namespace
NS_HOLDER=""
HOLDERS=""

cleanup() {
    for pid in $HOLDERS; do kill "$pid" 2>/dev/null || true; done
    for pid in $HOLDERS; do wait "$pid" 2>/dev/null || true; done
    HOLDERS=""
    if [ -n "$NS_HOLDER" ]; then
        kill "$NS_HOLDER" 2>/dev/null || true
        wait "$NS_HOLDER" 2>/dev/null || true
    fi
    NS_HOLDER=""
    NS=""
}
trap 'cleanup; rm -rf "$WORK"' EXIT INT TERM

for total in 10000 50000; do
    # PR_SET_PDEATHSIG: the holder is killed when this shell ends, even by SIGKILL.
    setpriv --pdeathsig KILL unshare --net sleep infinity &
    NS_HOLDER=$!
    NS=/proc/$NS_HOLDER/ns/net
    tries=0
    while [ "$(readlink "$NS")" = "$(readlink /proc/$$/ns/net)" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || { echo "run_tcp.sh: no new network namespace" >&2; exit 1; }
        sleep 0.1
    done
    nsenter --net="$NS" ip link set lo up
    # 50000 sockets need more client ports than the default range offers.
    nsenter --net="$NS" sysctl -q -w net.ipv4.ip_local_port_range="1024 65000"

    holders=$(( (total + PER_HOLDER - 1) / PER_HOLDER ))
    per=$(( total / holders ))
    i=0
    while [ "$i" -lt "$holders" ]; do
        nsenter --net="$NS" "$BIN/tcp_socket_holder" "$per" "$WORK/ready.$total.$i" &
        HOLDERS="$HOLDERS $!"
        i=$((i + 1))
    done
    i=0
    while [ "$i" -lt "$holders" ]; do
        while [ ! -s "$WORK/ready.$total.$i" ]; do sleep 0.1; done
        i=$((i + 1))
    done

    echo "== $total sockets ($holders holders of $per) =="
    nsenter --net="$NS" "$BIN/tcp_table_bench" --benchmark_min_time=0.1 \
        --benchmark_repetitions=20 --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true \
        --benchmark_counters_tabular=true "$@"
    if [ "$total" -eq 50000 ] && [ -x "$BIN/connection_list_bench" ]; then
        echo "== Opening the connection list over the same $total sockets =="
        nsenter --net="$NS" "$BIN/connection_list_bench" --benchmark_filter=Real \
            --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    fi
    cleanup
done
