#!/bin/sh
# GetTcpTable at 10000 and 50000 loopback TCP sockets, beside a bare sock_diag dump and
# `ss -tan state all > /dev/null`, in one run per size. Each size gets a fresh network namespace
# (so closed sockets of the previous load do not linger in the table), loaded by several holder
# processes, since one process may hold at most 20000 descriptors. Needs root.
# Usage: bench/run_tcp.sh [build-folder] [extra benchmark options...]
set -eu

BUILD=${1:-build}
[ $# -gt 0 ] && shift
BIN=$(cd "$BUILD/bin" && pwd)
PER_HOLDER=5000
WORK=$(mktemp -d)
NS=""
HOLDERS=""

cleanup() {
    for pid in $HOLDERS; do kill "$pid" 2>/dev/null || true; done
    for pid in $HOLDERS; do wait "$pid" 2>/dev/null || true; done
    HOLDERS=""
    [ -n "$NS" ] && ip netns del "$NS" 2>/dev/null || true
    NS=""
}
trap 'cleanup; rm -rf "$WORK"' EXIT INT TERM

for total in 10000 50000; do
    NS="vesmo-bench-$$-$total"
    ip netns add "$NS"
    ip -n "$NS" link set lo up
    # 50000 sockets need more client ports than the default range offers.
    ip netns exec "$NS" sysctl -q -w net.ipv4.ip_local_port_range="1024 65000"

    holders=$(( (total + PER_HOLDER - 1) / PER_HOLDER ))
    per=$(( total / holders ))
    i=0
    while [ "$i" -lt "$holders" ]; do
        ip netns exec "$NS" "$BIN/tcp_socket_holder" "$per" "$WORK/ready.$total.$i" &
        HOLDERS="$HOLDERS $!"
        i=$((i + 1))
    done
    i=0
    while [ "$i" -lt "$holders" ]; do
        while [ ! -s "$WORK/ready.$total.$i" ]; do sleep 0.1; done
        i=$((i + 1))
    done

    echo "== $total sockets ($holders holders of $per) =="
    ip netns exec "$NS" "$BIN/tcp_table_bench" --benchmark_min_time=0.1 \
        --benchmark_repetitions=20 --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true \
        --benchmark_counters_tabular=true "$@"
    if [ "$total" -eq 50000 ] && [ -x "$BIN/connection_list_bench" ]; then
        echo "== Opening the connection list over the same $total sockets =="
        ip netns exec "$NS" "$BIN/connection_list_bench" --benchmark_filter=Real \
            --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    fi
    cleanup
done
