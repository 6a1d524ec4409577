#!/usr/bin/env bash
# Whole-process figures of Vesmo in one run on one virtual display, side by side with a minimal Qt
# Widgets reference and with gkrellm (its network chart only, 1 s updates): time from start to the
# mapped window; then one Vesmo per graph style, all at once beside both yardsticks, with busy
# traffic on a veth pair in namespaces made here: resident and written memory after one minute,
# CPU time and
# wake-ups over a stretch of 1 s ticks with the windows shown, and again with Vesmo and the
# reference minimised into the tray.
# Usage: bench/process/run.sh [BUILD_DIR]   (VESMO_BENCH_SECONDS: the stretch, default 120;
#                                            VESMO_BENCH_STARTS: start-ups timed per program, default 7;
#                                            VESMO_BENCH_BPS: the traffic's wire rate, default 5000000;
#                                            VESMO_BENCH_COPIES: instances of each program, default 1;
#                                            VESMO_BENCH_ROUNDS: side-by-side runs, each afresh, default 1)
# Root is needed for the namespaces; without it the run goes on without traffic.
set -uo pipefail
source "$(dirname "$0")/../../tests/e2e/e2e_lib.sh"
root=$vesmo_root
build=$(cd "${1:-$root/build}" && pwd)
seconds=${VESMO_BENCH_SECONDS:-120}
starts=${VESMO_BENCH_STARTS:-7}
bps=${VESMO_BENCH_BPS:-5000000}  # busy; a star fits the box only at a few kbit/s
# The same program costs up to a fifth more or less on one virtual CPU than on another: each
# program can run more than once side by side, and its row then gives the median of its copies.
# More copies also mean more programs sharing the machine and the display, which changes what
# each costs, so one copy each is the default.
copies=${VESMO_BENCH_COPIES:-1}
# Rounds run one after the other, every program started afresh in each: the ratios of each round
# compare programs that ran side by side, and the rows give their medians over the rounds.
rounds=${VESMO_BENCH_ROUNDS:-1}
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo gkrellm
vesmo=$build/bin/vesmo
reference=$build/bin/process_reference
netpace=$build/bin/netpace
for p in "$vesmo" "$reference" "$netpace"; do [[ -x $p ]] || { echo "run.sh: build $p first" >&2; exit 1; }; done
((seconds >= 60)) || { echo "run.sh: VESMO_BENCH_SECONDS must be at least 60" >&2; exit 1; }
((rounds >= 1 && copies >= 1)) || { echo "run.sh: VESMO_BENCH_ROUNDS and VESMO_BENCH_COPIES must be at least 1" >&2; exit 1; }

styles=(line step bar waveform signal dots star)  # the style menu's order, as graph_mode holds it
make_scratch bench
declare -n pids=started_pids  # every process started here, ended at the exit before the display
unset DBUS_SESSION_BUS_ADDRESS
start_virtual_display "$work" || { echo "run.sh: no virtual display" >&2; exit 1; }
sleep 0.5

# ---- Busy traffic: 5 Mbit/s from namespace A to B for the whole run; the monitors live in A ----
in_ns=()
if [[ $(id -u) -eq 0 ]] && make_namespaces; then
  in_ns=("${IN_NS_A[@]}")
  "${IN_NS_B[@]}" "$netpace" sink 9000 100000 >/dev/null 2>&1 &
  pids+=($!)
  "${IN_NS_A[@]}" "$netpace" send 10.199.0.2 9000 "$bps" 100000 1000 >/dev/null 2>&1 &
  pids+=($!)
else
  echo "run.sh: no namespaces (root is needed): measuring without traffic" >&2
fi

now_ms() { date +%s%3N; }
# CPU time in ns of all the process's threads, from the scheduler's own account (utime and stime
# in /proc/PID/stat count in 10 ms clock ticks, too coarse for a few hundred ms over a stretch).
# Every program here keeps its threads for the whole run, so no thread's time is lost at its exit.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d\n", n}'; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# The pages the process wrote (heap, stacks, written data): unlike VmRSS and PSS, the same
# whatever other programs share its libraries.
dirty_kb() { awk '/^Private_Dirty:/ {print $2}' "/proc/$1/smaps_rollup"; }
wakeups() {  # voluntary context switches of all the process's threads: each is a sleep ended
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ {n += $2} END {print n + 0}'
}

settings_folder() {  # settings_folder MODE LEFT TOP COPY: a folder whose vesmo0.ini picks the style
  local dir=$work/run-$1-${4:-0}
  mkdir -p "$dir/xdg"
  chmod 700 "$dir/xdg"
  printf '[vesmo]\r\ninterval=0\r\ngraph_mode=%s\r\n[form]\r\nLeft=%s\r\nTop=%s\r\n' "$1" "$2" "$3" \
    >"$dir/vesmo0.ini"  # interval 0: 1 s ticks
  echo "$dir"
}
launch() {  # launch vesmo DIR | reference: starts the program in the background, its id in $launched
  if [[ $1 == vesmo ]]; then
    # A runtime folder of its own: each instance takes number 0 and so reads its vesmo0.ini.
    (cd "$2" && XDG_RUNTIME_DIR=$2/xdg exec "${in_ns[@]}" "$vesmo") >/dev/null 2>&1 &
  else
    (cd "$work" && exec "$reference") >/dev/null 2>&1 &
  fi
  launched=$!
  pids+=("$launched")
}
mapped_window() {  # mapped_window PID TITLE: the program's own window is viewable
  local w
  for w in $(xdotool search --all --pid "$1" --name "^$2\$" 2>/dev/null); do
    override_redirect "$w" && continue
    window_viewable "$w" && return 0
  done
  return 1
}
window_of() { # window_of PID TITLE
  local w
  for w in $(xdotool search --all --pid "$1" --name "^$2\$" 2>/dev/null); do
    override_redirect "$w" && continue
    window_viewable "$w" && { echo "$w"; return 0; }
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
median() {  # of an even count, the mean of the middle two
  printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1}
    END {if (NR % 2) print a[(NR + 1) / 2]; else printf "%.15g\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
ms() { awk -v t="$1" 'BEGIN {printf "%.1f", t / 1e6}'; }
per_second() { awk -v n="$1" -v s="$seconds" 'BEGIN {printf "%.2f", n / s}'; }

# ---- Start-up: alternate the two programs so neither gets a warmer cache ----
declare -A startup
bar_dir=$(settings_folder 2 0 0)
for ((i = 0; i < starts; i++)); do
  for name in reference vesmo; do
    t0=$(now_ms)
    if [[ $name == vesmo ]]; then launch vesmo "$bar_dir"; title=Vesmo; else launch reference; title=Reference; fi
    if poll_mapped "$launched" "$title"; then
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

# ---- All side by side: the reference, gkrellm and one Vesmo per style, each $copies times ----
groups=(reference gkrellm)
for mode in "${!styles[@]}"; do groups+=("vesmo ${styles[$mode]}"); done
# Every measure is kept under "ROUND:PID"; members["ROUND PROGRAM"] holds the ids of its copies.
declare -A members cpu0 wake0 rss dirty cpu_shown wake_shown cpu_tray wake_tray

write_gkrellm_home() {  # write_gkrellm_home DIR: its network chart alone, updated once a second
  mkdir -p "$1/.gkrellm2"
  {
    echo "update_HZ 1"
    echo "allow_multiple_instances 1"
    echo "enable_hostname 0"
    echo "enable_sysname 0"
    echo "cpu enabled cpu 0"
    for ((n = 0; n < $(nproc); n++)); do echo "cpu enabled cpu$n 0"; done
    echo "proc enable 0 0"
    echo "meminfo mem_meter 0 0 0"
    echo "meminfo swap_meter 0 0"
    echo "meminfo swap_chart 0 0"
    echo "uptime enable 0"
    echo "mail enable 0 0 0 0"
    echo "battery enable 0"
    echo "clock_cal clock_options 0"
    echo "clock_cal cal_options 0"
    echo "net timer_enabled 0"
    echo "net timer_iface none"
    echo "net net_enabled_as_default 1"
  } >"$1/.gkrellm2/user-config"
}

# One round: every program started afresh (so each lands on the virtual CPUs anew), memory after
# a minute and CPU over a stretch with the windows shown; in the last round, a second stretch
# with Vesmo and the reference minimised into the tray. The round's programs end with it.
side_by_side_round() {  # side_by_side_round ROUND
  local r=$1 c mode dir w p g home
  local round_ids=() ref_windows=()
  for ((c = 0; c < copies; c++)); do
    launch reference
    members["$r reference"]+="$launched "
    poll_mapped "$launched" Reference
    w=$(window_of "$launched" Reference) && ref_windows+=("$w") && xdotool windowmove "$w" $((300 + 20 * c)) $((420 + 20 * c))
  done
  for ((c = 0; c < copies; c++)); do
    home=$work/gkrellm-$r-$c
    write_gkrellm_home "$home"
    (cd "$work" && HOME=$home exec "${in_ns[@]}" gkrellm --nolock -g +$((800 + 20 * c))+400) >/dev/null 2>&1 &
    pids+=($!)
    members["$r gkrellm"]+="$! "
  done
  for ((c = 0; c < copies; c++)); do
    for mode in "${!styles[@]}"; do
      dir=$(settings_folder "$mode" $((10 + (mode % 4) * 250 + 20 * c)) $((10 + (mode / 4) * 170 + 20 * c)) "$r-$c")
      launch vesmo "$dir"
      members["$r vesmo ${styles[$mode]}"]+="$launched "
      poll_mapped "$launched" Vesmo || echo "run.sh: Vesmo in style ${styles[$mode]} showed no window" >&2
    done
  done
  xdotool mousemove 700 10
  sleep 5

  for g in "${groups[@]}"; do read -ra ids <<<"${members["$r $g"]}" && round_ids+=("${ids[@]}"); done
  for p in "${round_ids[@]}"; do cpu0[$r:$p]=$(cpu_ns "$p"); wake0[$r:$p]=$(wakeups "$p"); done
  sleep 55
  for p in "${round_ids[@]}"; do rss[$r:$p]=$(rss_kb "$p"); dirty[$r:$p]=$(dirty_kb "$p"); done
  sleep $((seconds - 55))
  for p in "${round_ids[@]}"; do
    cpu_shown[$r:$p]=$(( $(cpu_ns "$p") - ${cpu0[$r:$p]} ))
    wake_shown[$r:$p]=$(( $(wakeups "$p") - ${wake0[$r:$p]} ))
  done

  if ((r == rounds)); then
    # gkrellm stays as it is.
    for g in "${groups[@]}"; do
      [[ $g == vesmo* ]] || continue
      for p in ${members["$r $g"]}; do w=$(window_of "$p" Vesmo) && xdotool windowminimize "$w"; done
    done
    for w in "${ref_windows[@]}"; do xdotool windowminimize "$w"; done
    sleep 5
    for p in "${round_ids[@]}"; do cpu0[$r:$p]=$(cpu_ns "$p"); wake0[$r:$p]=$(wakeups "$p"); done
    sleep "$seconds"
    for p in "${round_ids[@]}"; do
      cpu_tray[$r:$p]=$(( $(cpu_ns "$p") - ${cpu0[$r:$p]} ))
      wake_tray[$r:$p]=$(( $(wakeups "$p") - ${wake0[$r:$p]} ))
    done
  fi
  end_processes "${round_ids[@]}"
}

for ((r = 1; r <= rounds; r++)); do side_by_side_round "$r"; done

# The median over a program's copies in one round: median_of MEASURE ROUND PROGRAM
median_of() {
  local -n measure=$1
  local values=() p
  for p in ${members["$2 $3"]}; do values+=("${measure[$2:$p]:-0}"); done
  median "${values[@]}"
}
# The median over the rounds of the copies' medians, and of a ratio to a yardstick taken in each
# round, so that every ratio compares programs that ran side by side.
over_rounds() {  # over_rounds MEASURE PROGRAM [YARDSTICK]
  local values=() r value
  for ((r = 1; r <= rounds; r++)); do
    value=$(median_of "$1" "$r" "$2")
    [[ -n ${3:-} ]] && value=$(ratio "$value" "$(median_of "$1" "$r" "$3")")
    values+=("$value")
  done
  median "${values[@]}"
}

echo
traffic="traffic of $bps bit/s on a veth pair"
((${#in_ns[@]} > 0)) || traffic="no traffic"
echo "Whole-process figures, $(date -u +%Y-%m-%d), ${seconds} s stretches of 1 s ticks, ${traffic}"
printf '%-30s %8s %8s %8s\n' "start to mapped window (ms)" "Vesmo" "ref" "ratio"
printf '%-30s %8s %8s %8s\n' "median of ${starts}" "$start_vesmo" "$start_ref" "$(ratio "$start_vesmo" "$start_ref")"
echo "start-ups (ms): Vesmo ${startup[vesmo]}; reference ${startup[reference]}"
echo
printf '%-16s %9s %7s %7s %9s %9s %7s %9s %8s %9s %9s\n' "program" "CPU shown" "/gkrellm" "/ref" "wake/s" \
  "VmRSS kB" "/ref" "dirty kB" "/gkrellm" "CPU tray" "wake/s"
row() {  # row PROGRAM
  local g=$1
  printf '%-16s %9s %7s %7s %9s %9s %7s %9s %8s %9s %9s\n' "$g" "$(ms "$(over_rounds cpu_shown "$g")")" \
    "$(over_rounds cpu_shown "$g" gkrellm)" "$(over_rounds cpu_shown "$g" reference)" \
    "$(per_second "$(over_rounds wake_shown "$g")")" "$(over_rounds rss "$g")" "$(over_rounds rss "$g" reference)" \
    "$(over_rounds dirty "$g")" "$(over_rounds dirty "$g" gkrellm)" \
    "$(ms "$(median_of cpu_tray "$rounds" "$g")")" "$(per_second "$(median_of wake_tray "$rounds" "$g")")"
}
for g in "${groups[@]}"; do row "$g"; done
echo "(medians of ${copies} copies side by side, and of ${rounds} rounds, each ratio taken within its"
echo " round; the tray columns from the last round; CPU in ms over ${seconds} s; wake/s: voluntary"
echo " context switches of all threads per second; dirty: Private_Dirty of smaps_rollup after one"
echo " minute; goals: CPU shown <= 1.5 x gkrellm in every style; dirty <= gkrellm; start-up <= 1.5 x ref)"
echo
for ((r = 1; r <= rounds; r++)); do
  echo "CPU shown of each copy (ms), round $r of $rounds:"
  for g in "${groups[@]}"; do
    line=$(printf '%-16s' "$g")
    for p in ${members["$r $g"]}; do line+=$(printf ' %8s' "$(ms "${cpu_shown[$r:$p]:-0}")"); done
    line+=$(printf '   / gkrellm %s, / ref %s' "$(ratio "$(median_of cpu_shown "$r" "$g")" "$(median_of cpu_shown "$r" gkrellm)")" \
      "$(ratio "$(median_of cpu_shown "$r" "$g")" "$(median_of cpu_shown "$r" reference)")")
    echo "$line"
  done
done
