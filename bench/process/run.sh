#!/usr/bin/env bash
# Whole-process figures of Vesmo beside a minimal Qt Widgets reference, in one run on one virtual
# display: time from start to the mapped window, resident memory after one minute, and CPU time over
# a stretch of 1 s ticks with the window shown and again minimised into the tray.
# Usage: bench/process/run.sh [BUILD_DIR]   (VESMO_BENCH_SECONDS: the stretch, default 120;
#                                            VESMO_BENCH_STARTS: start-ups timed per program, default 7)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${VESMO_BENCH_SECONDS:-120}
starts=${VESMO_BENCH_STARTS:-7}
source "$root/tests/e2e/e2e_lib.sh"
source "$root/scripts/virtual_display.sh"
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo
vesmo=$build/bin/vesmo
reference=$build/bin/process_reference
for p in "$vesmo" "$reference"; do [[ -x $p ]] || { echo "run.sh: build $p first" >&2; exit 1; }; done
((seconds >= 60)) || { echo "run.sh: VESMO_BENCH_SECONDS must be at least 60" >&2; exit 1; }

work=$(mktemp -d /tmp/vesmo-bench.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do end_process "$p"; done
  stop_virtual_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
unset DBUS_SESSION_BUS_ADDRESS
start_virtual_display "$work" || { echo "run.sh: no virtual display" >&2; exit 1; }
sleep 0.5
mkdir -p "$work/run"
printf '[vesmo]\r\ninterval=0\r\n' >"$work/run/vesmo0.ini"  # 1 s ticks

now_ms() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }  # utime + stime in clock ticks
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
clk_tck=$(getconf CLK_TCK)

launch() {  # launch NAME: starts the program in the background, its id in $launched
  if [[ $1 == vesmo ]]; then
    (cd "$work/run" && exec "$vesmo") >/dev/null 2>&1 &
  else
    (cd "$work/run" && exec "$reference") >/dev/null 2>&1 &
  fi
  launched=$!
  pids+=("$launched")
}
title_of() { [[ $1 == vesmo ]] && echo Vesmo || echo Reference; }
mapped_window() {  # mapped_window PID TITLE: the program's own window is viewable
  local w
  for w in $(xdotool search --all --pid "$1" --name "^$2\$" 2>/dev/null); do
    override_redirect "$w" && continue
    window_viewable "$w" && return 0
  done
  return 1
}
poll_mapped() {  # polls every 5 ms, as xdotool's --sync polls only twice a second
  local deadline=$((SECONDS + 30))
  until mapped_window "$1" "$2"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.005
  done
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }

# ---- Start-up: alternate the two programs so neither gets a warmer cache ----
declare -A startup
for ((i = 0; i < starts; i++)); do
  for name in reference vesmo; do
    t0=$(now_ms)
    launch "$name"
    if poll_mapped "$launched" "$(title_of "$name")"; then
      startup[$name]+="$(($(now_ms) - t0)) "
    else
      echo "run.sh: $name showed no window" >&2
    fi
    end_process "$launched"
  done
done
# shellcheck disable=SC2086
start_ref=$(median ${startup[reference]})
# shellcheck disable=SC2086
start_vesmo=$(median ${startup[vesmo]})

# ---- Memory after one minute and CPU with the window shown, both running side by side ----
launch reference
ref_pid=$launched
poll_mapped "$ref_pid" Reference
xdotool windowmove "$(xdotool search --all --pid "$ref_pid" --name '^Reference$' | head -1)" 500 300
launch vesmo
vesmo_pid=$launched
poll_mapped "$vesmo_pid" Vesmo
main=""
find_main
# Also choose 1秒 from the menu, whatever the settings store read.
menu_command $(repeat "$MENU_INTERVAL" Down) Right Return
xdotool mousemove 700 10
sleep 5
cpu0_ref=$(cpu_ticks "$ref_pid") cpu0_vesmo=$(cpu_ticks "$vesmo_pid")
sleep 55
rss_ref=$(rss_kb "$ref_pid") rss_vesmo=$(rss_kb "$vesmo_pid")
sleep $((seconds - 55))
cpu_shown_ref=$(($(cpu_ticks "$ref_pid") - cpu0_ref))
cpu_shown_vesmo=$(($(cpu_ticks "$vesmo_pid") - cpu0_vesmo))

# ---- CPU minimised into the tray ----
xdotool windowminimize "$main"
xdotool windowminimize "$(xdotool search --all --pid "$ref_pid" --name '^Reference$' | head -1)"
sleep 5
cpu0_ref=$(cpu_ticks "$ref_pid") cpu0_vesmo=$(cpu_ticks "$vesmo_pid")
sleep "$seconds"
cpu_tray_ref=$(($(cpu_ticks "$ref_pid") - cpu0_ref))
cpu_tray_vesmo=$(($(cpu_ticks "$vesmo_pid") - cpu0_vesmo))

ms() { awk -v t="$1" -v c="$clk_tck" 'BEGIN {printf "%d", t * 1000 / c}'; }
echo
echo "Whole-process figures, $(date -u +%Y-%m-%d), ${seconds} s stretches of 1 s ticks, ${starts} start-ups each (median)"
printf '%-38s %12s %12s %7s %6s\n' "measure" "Vesmo" "reference" "ratio" "goal"
printf '%-38s %12s %12s %7s %6s\n' "start to mapped window (ms)" "$start_vesmo" "$start_ref" "$(ratio "$start_vesmo" "$start_ref")" "1.5"
printf '%-38s %12s %12s %7s %6s\n' "VmRSS after one minute (kB)" "$rss_vesmo" "$rss_ref" "$(ratio "$rss_vesmo" "$rss_ref")" "1.25"
printf '%-38s %12s %12s %7s %6s\n' "CPU over ${seconds} s, window shown (ms)" "$(ms "$cpu_shown_vesmo")" "$(ms "$cpu_shown_ref")" \
  "$(ratio "$cpu_shown_vesmo" "$cpu_shown_ref")" "2"
printf '%-38s %12s %12s %7s %6s\n' "CPU over ${seconds} s, in the tray (ms)" "$(ms "$cpu_tray_vesmo")" "$(ms "$cpu_tray_ref")" \
  "$(ratio "$cpu_tray_vesmo" "$cpu_tray_ref")" "2"
echo "start-ups (ms): Vesmo ${startup[vesmo]}; reference ${startup[reference]}"
