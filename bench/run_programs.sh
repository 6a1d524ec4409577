#!/bin/bash
# The figures of per-program traffic, measured as an ordinary user (nobody) in namespace A of two
# joined by a veth pair (so every connection crosses an adapter, as on a real link):
#  1. accuracy: a paced TCP sender at 20 Mbit/s, its row second by second;
#  2. a mix of a long transfer, 40 short connections and UDP: each row's bytes against what was
#     sent, with the kernel's notices of closed sockets and without them;
#  3. the cost of one tick with 1,000 and 10,000 idle connections, beside the bare sock_diag dump.
# Needs root (for the namespaces). Usage: bench/run_programs.sh [build-folder] [cost]
# ("cost" runs part 3 alone).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/e2e_lib.sh"
BIN=$(cd "${1:-build}/bin" && pwd)
require_root "network namespaces"
AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)
make_scratch programs-bench
chmod 755 "$work"
mkdir "$work/ready" && chown 65534 "$work/ready"  # where nobody's holders say they are ready
make_namespaces || { echo "no namespaces" >&2; exit 1; }
A=("${IN_NS_A[@]}") B=("${IN_NS_B[@]}")
# Separate names, so each load has its own row.
for name in long short; do cp "$BIN/tcppace" "$work/$name"; done

"${B[@]}" "$BIN/tcppace" sink 5001 600 >/dev/null &
started $!
"${B[@]}" "$BIN/netpace" sink 7001 600 >/dev/null &
started $!
wait_until 5 "${B[@]}" sh -c 'ss -ltn | grep -q :5001'

echo "== 3. Cost of a tick (ms, median of 10 repetitions) =="
for total in 1000 10000; do
  holders=() i=0 per=$((total < 5000 ? total : 5000))
  while ((i * per < total)); do
    "${A[@]}" "${AS_NOBODY[@]}" "$BIN/tcppace" hold 10.199.0.2 5001 "$per" "$work/ready/$total.$i" &
    holders+=($!)
    started $!
    i=$((i + 1))
  done
  for ((k = 0; k < i; k++)); do wait_until 60 test -s "$work/ready/$total.$k"; done
  echo "-- $total connections ($i holders) --"
  "${A[@]}" "${AS_NOBODY[@]}" "$BIN/programs_bench" --benchmark_min_time=0.2 --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_counters_tabular=true 2>&1 | grep -E "median|Benchmark"
  end_processes "${holders[@]}"
done

[[ ${2:-} == cost ]] && exit 0

echo "== 4. The window's CPU with the dialog open against closed (1000 connections listed) =="
"${A[@]}" "${AS_NOBODY[@]}" "$BIN/tcppace" hold 10.199.0.2 5001 1000 "$work/ready/cpu" &
holder=$!
started "$holder"
wait_until 60 test -s "$work/ready/cpu"
"${A[@]}" "${AS_NOBODY[@]}" env HOME="$work" XDG_RUNTIME_DIR="$work/ready" "$BIN/programs_dialog_cpu" 20 3 2>/dev/null
end_processes "$holder"

echo "== 1. A paced sender at 20 Mbit/s: its row each second =="
"${A[@]}" "${AS_NOBODY[@]}" "$BIN/tcppace" send 10.199.0.2 5001 20000000 14 >/dev/null &
sender=$!
started "$sender"
sleep 2
"${A[@]}" "${AS_NOBODY[@]}" "$BIN/programs_accuracy" 1 10 >"$work/paced.jsonl"
/usr/bin/python3 - "$work/paced.jsonl" <<'PY'
import json, sys
errors = []
for line in open(sys.argv[1]):
    doc = json.loads(line)
    row = next(p for p in doc["programs"] if p["name"] == "tcppace")
    errors.append(100 * (row["sent_bps"] - 20e6) / 20e6)
    print("  %.3f s  %.4f Mbit/s  %+.2f %%  rest %.3f Mbit/s" % (doc["seconds"], row["sent_bps"] / 1e6, errors[-1], doc["rest"]["sent_bps"] / 1e6))
print("  largest error: %.2f %% over %d seconds" % (max(map(abs, errors)), len(errors)))
PY
end_processes "$sender"

mix() {  # mix OUTPUT [--no-closed]: the rows over the whole of the loads, ticks of 1 s
  "${A[@]}" "${AS_NOBODY[@]}" "$BIN/programs_accuracy" 1 13 "${@:2}" >"$1" &
  local meter=$!
  started "$meter"
  sleep 0.5
  "${A[@]}" "${AS_NOBODY[@]}" "$work/long" send 10.199.0.2 5001 10000000 10 >"$work/long.out" &
  local p1=$!
  "${A[@]}" "${AS_NOBODY[@]}" "$work/short" short 10.199.0.2 5001 40 125000 70 5000000 >"$work/short.out" &
  local p2=$!
  "${A[@]}" "${AS_NOBODY[@]}" "$BIN/netpace" send 10.199.0.2 7001 4000000 10 1000 >"$work/udp.out" &
  local p3=$!
  started "$p1" "$p2" "$p3"
  wait "$p1" "$p2" "$p3" "$meter"
}

for variant in "with" "without"; do
  echo "== 2. Mix, $variant the notices of closed sockets: bytes of each row against what was sent =="
  if [[ $variant == with ]]; then mix "$work/mix.jsonl"; else mix "$work/mix.jsonl" --no-closed; fi
  /usr/bin/python3 - "$work/mix.jsonl" "$work/long.out" "$work/short.out" "$work/udp.out" <<'PY'
import json, sys
rows, rest = {}, 0.0
for line in open(sys.argv[1]):
    doc = json.loads(line)
    for p in doc["programs"]:
        rows[p["name"]] = rows.get(p["name"], 0.0) + p["sent_bps"] * doc["seconds"] / 8
    rest += doc["rest"]["sent_bps"] * doc["seconds"] / 8
long_sent = int(open(sys.argv[2]).read().split()[0])
short_sent = int(open(sys.argv[3]).read().split()[0])
udp_payload = int(open(sys.argv[4]).read().split()[0]) * 1000
for name, truth in (("long", long_sent), ("short", short_sent)):
    got = rows.get(name, 0.0)
    print("  %-6s sent %9d bytes, row %9.0f (%.1f %%)" % (name, truth, got, 100 * got / truth))
print("  UDP    sent %9d bytes of payload; the rest row %9.0f bytes (UDP, headers, short connections' share)" % (udp_payload, rest))
PY
done
