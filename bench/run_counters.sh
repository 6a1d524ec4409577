#!/bin/sh
# Builds the counter benchmark with optimisation and runs it (as root: it makes network
# namespaces with 1, 100 and 1000 ifb links and removes them). Prints Google Benchmark's table
# and then one row per size with the ratios to the bare dump and to /proc/net/dev.
# Usage: bench/run_counters.sh [build-folder] [extra benchmark options...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-bench"}
[ $# -gt 0 ] && shift
if [ "$(id -u)" -ne 0 ]; then
    echo "run_counters.sh: the benchmark makes network namespaces; run it as root" >&2
    exit 2
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESMO_WITH_QT=OFF -DVESMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 8 --target counters_bench vesmo_linux_iphlp
exec "$build/bin/counters_bench" --benchmark_min_time=0.5 --benchmark_color=false "$@"
