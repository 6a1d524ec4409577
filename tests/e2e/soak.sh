#!/usr/bin/env bash
# Soak run: the real program with 1 s ticks on a virtual display for a while, once under valgrind
# memcheck and once natively, then closed through its menu. Fails on a definite leak whose allocation
# passes through our code, or when the native instance's resident memory grows after the warm-up.
# Usage: soak.sh PROGRAM NETPACE SECONDS [SAMPLE_EVERY_SECONDS]
#   PROGRAM is the build tree's bin/vesmo (its module lies beside it).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

program=${1:?program}
netpace=${2:?netpace}
duration=${3:?seconds}
every=${4:-60}
# Samples start after two periods: start-up under valgrind and the first translations settle then.
warmup=$((2 * every))
# Growth of VmRSS allowed between the first and the last sample.
readonly RSS_GROWTH_LIMIT_KB=${VESMO_SOAK_RSS_LIMIT_KB:-1024}

require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo valgrind
((duration > warmup)) || { echo "soak: SECONDS must be more than twice the sampling period" >&2; exit 2; }

make_scratch soak Logs
vesmo_pid=""
main=""
native_pid=""
memcheck_pid=""
native_main=""
memcheck_main=""

# As root the program samples a namespace with steady traffic; otherwise the machine's own adapters.
in_namespace=()
if [[ $(id -u) -eq 0 ]] && make_namespaces; then
  "${IN_NS_B[@]}" "$netpace" sink 9000 $((duration + 120)) >/dev/null 2>&1 &
  started $!
  "${IN_NS_A[@]}" "$netpace" send 10.199.0.2 9000 2000000 $((duration + 120)) 800 >/dev/null 2>&1 &
  started $!
  in_namespace=("${IN_NS_A[@]}")
fi

unset DBUS_SESSION_BUS_ADDRESS
start_display_checked "$work" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }

# Two instances side by side for the same time: one under memcheck for leaks, one native for its
# resident memory (memcheck's own queue of freed blocks makes the traced process grow regardless).
use() {  # use native|memcheck: point the window helpers at one instance
  if [[ $1 == native ]]; then vesmo_pid=$native_pid main=$native_main; else vesmo_pid=$memcheck_pid main=$memcheck_main; fi
}
start_instance() {  # start_instance NAME COMMAND...
  local dir=$work/run-$1
  shift
  mkdir -p "$dir"
  for n in 0 1; do printf '[vesmo]\r\ninterval=0\r\n' >"$dir/vesmo$n.ini"; done  # 1 s ticks from the start
  (cd "$dir" && exec "${in_namespace[@]}" "$@") >"$dir.log" 2>&1 &
  vesmo_pid=$!
  started "$vesmo_pid"
  main=""
  if ! wait_until 120 find_main; then
    fail "window appears" "no main window within 120 s: $*"
    exit 1
  fi
  # Also choose 1秒 from the menu, so the ticks are 1 s whatever the settings store read.
  menu_command $(repeat "$MENU_INTERVAL" Down) Right Return || fail "interval 1秒 chosen from the menu" "no menu"
}
close_instance() {  # close_instance NAME: 終了 from the menu, a signal if that does not end it
  use "$1"
  menu_command $(repeat "$MENU_EXIT" Down) Return || fail "終了 from the menu ($1)" "no menu"
  if ! wait_until 120 process_ended "$vesmo_pid"; then
    fail "終了 ends the program ($1)" "still running 120 s later; ended by a signal"
    kill "$vesmo_pid"
    wait_until 60 process_ended "$vesmo_pid"
  fi
  wait "$vesmo_pid" 2>/dev/null
}

start_instance native "$program"
native_pid=$vesmo_pid native_main=$main
xdotool windowmove "$native_main" 500 300  # out of the way of the second window
pass "native instance runs"

suppressions=()
for s in "$here"/*.supp; do [[ -f $s ]] && suppressions+=("--suppressions=$s"); done
E2E_MENU_WAIT=20
start_instance memcheck valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --fullpath-after= --num-callers=40 "${suppressions[@]}" \
  --log-file="$work/memcheck.log" "$program"
memcheck_pid=$vesmo_pid memcheck_main=$main
pass "instance under valgrind runs"
started=$SECONDS

samples=()
sleep "$warmup"
while :; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$native_pid/status" 2>/dev/null)
  [[ -n $rss ]] || break
  samples+=("$rss")
  echo "soak: $((SECONDS - started)) s, VmRSS ${rss} kB native," \
    "$(awk '/^VmRSS:/ {print $2}' "/proc/$memcheck_pid/status" 2>/dev/null) kB under valgrind"
  ((SECONDS - started + every <= duration)) || break
  sleep "$every"
done
check "both instances run for ${duration} s" "one ended early, see $work/run-*.log" \
  eval 'process_running "$native_pid" && process_running "$memcheck_pid"'

if ((${#samples[@]} >= 2)); then
  growth=$((samples[-1] - samples[0]))
  check "no growth of resident memory (${growth} kB over ${#samples[@]} samples, limit ${RSS_GROWTH_LIMIT_KB} kB)" \
    "VmRSS ${samples[*]} kB" test "$growth" -le "$RSS_GROWTH_LIMIT_KB"
else
  fail "no growth of resident memory" "fewer than two samples"
fi

close_instance memcheck
close_instance native

# Definite leaks whose stack passes through our sources or our module. Those entirely inside Qt, X or
# fontconfig are listed for reading but do not fail the run.
ours=$(awk -v src="$vesmo_root/src/" -v module="vesmo-iphlp.so" '
  /are definitely lost in loss record/ {rec = $0; inrec = 1; mine = 0; next}
  inrec && /^==[0-9]+== *$/ {if (mine) print rec; inrec = 0; next}
  inrec {rec = rec "\n" $0; if (index($0, src) || index($0, module)) mine = 1}
  END {if (inrec && mine) print rec}' "$work/memcheck.log")
definite=$(grep -c 'are definitely lost in loss record' "$work/memcheck.log")
if grep -q 'HEAP SUMMARY' "$work/memcheck.log"; then
  check "no definite leak from our code (${definite} definite records in all)" "$(echo "$ours" | head -40)" \
    test -z "$ours"
else
  fail "no definite leak from our code" "valgrind wrote no leak summary, see $work/memcheck.log"
fi
grep -A4 'LEAK SUMMARY' "$work/memcheck.log" | sed 's/^==[0-9]*== /soak: /'

echo "soak: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
