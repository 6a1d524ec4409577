#!/usr/bin/env bash
# The built program's main window under a real window manager (Xvfb, openbox, tint2): its outer
# bounds come back exactly at the next start, also when the window manager frames it late or not at
# all; it stays off the taskbar after every command; a maximise is undone; the hint shows on hover
# while another window is active; start-up messages come before the window.
# Usage: window_test.sh PROGRAM WM_STATE_REQUEST
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

program=$(realpath "${1:?program}")
wm_state_request=$(realpath "${2:?wm_state_request}")
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo xmessage

make_scratch window Files
vesmo_pid=""
other_pid=""

unset DBUS_SESSION_BUS_ADDRESS
start_display_checked "$work" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }
openbox_pid=${VD_PIDS[1]}
# A stopped window manager would not end on its signal: it goes on before the display is stopped.
resume_window_manager() { kill -CONT "$openbox_pid" 2>/dev/null; }
at_exit resume_window_manager
run=$work/run
ini=$run/vesmo0.ini
mkdir -p "$run"


stored_bounds() {  # "Left Top Width Height" as the file holds them
  local k v l t w h
  while IFS='=' read -r k v; do
    v=${v%$'\r'}
    case $k in Left) l=$v ;; Top) t=$v ;; Width) w=$v ;; Height) h=$v ;; esac
  done < <(grep -a -E '^(Left|Top|Width|Height)=' "$ini")
  echo "$l $t $w $h"
}

box_open() { [[ -n $(dialogs_of "$vesmo_pid") ]]; }
has_frame() { [[ $(frame_extents "$main") != "0 0 0 0" ]]; }
outer_is() { [[ $(outer_geometry "$main") == "$1" ]]; }

# ---- Start-up messages come before the window (on a display no test input has touched yet) ----
rm -f "$ini"
start_program_in_run 00-00-5E-00-53-FF
if wait_until 15 box_open; then
  box=$(dialogs_of "$vesmo_pid" | head -1)
  check "start-up message before the window" "the main window shows behind the box" test -z "$(main_window_of "$vesmo_pid" | while read -r w; do window_viewable "$w" && echo "$w"; done)"
  press_in "$box" Return
  check "the window after the message" "no main window" wait_until 15 find_main
else
  fail "start-up message before the window" "no message for an adapter that is not there"
fi
close_program

# ---- Outer bounds: five start/close cycles give the same frame and the same file ----
round_trip() {  # round_trip NAME TITLED FILE_TEXT (empty: no file)
  local name=$1 titled=$2 text=$3 first want cycle got
  rm -f "$ini"
  [[ -n $text ]] && printf '%b' "$text" >"$ini"
  start_program_in_run
  if ! wait_until 15 find_main; then fail "$name: window appears" "no main window"; end_process "$vesmo_pid"; return; fi
  if ((titled)); then wait_until 10 has_frame || { fail "$name: framed" "no frame"; }; fi
  # The first start with no file goes to 0,0 with an outer height of 100; a written file is exact.
  if [[ -z $text ]]; then
    settled() { read -r x y _ h < <(outer_geometry "$main") && ((x == 0 && y == 0 && h == 100)); }
  else
    read -r l t w h <<<"$(stored_bounds)"
    settled() { outer_is "$l $t $w $h"; }
  fi
  wait_until 10 settled || fail "$name: first start at the stored bounds" "outer $(outer_geometry "$main"), file $(stored_bounds)"
  close_program
  first=$(<"$ini")
  want=$(stored_bounds)
  for cycle in 1 2 3 4 5; do
    start_program_in_run
    wait_until 15 find_main || { fail "$name: cycle $cycle window appears" "no main window"; break; }
    if ((titled)); then wait_until 10 has_frame; fi
    if ! wait_until 10 outer_is "$want"; then
      fail "$name: cycle $cycle outer bounds as stored" "outer $(outer_geometry "$main"), stored $want"
      close_program
      break
    fi
    close_program
    got=$(<"$ini")
    [[ $got == "$first" ]] || { fail "$name: cycle $cycle file unchanged" "now $(stored_bounds), was $want"; break; }
  done
  ((cycle == 5)) && [[ $got == "$first" ]] && pass "$name: five cycles keep outer bounds $want and the file"
}

round_trip "title bar at 0,0" 1 ""
round_trip "title bar at 300,200" 1 '[form]\r\nTop=200\r\nLeft=300\r\nWidth=260\r\nHeight=160\r\nauto_width=0\r\n'
round_trip "no title bar at 300,200" 0 '[form]\r\nTop=200\r\nLeft=300\r\nWidth=260\r\nHeight=160\r\nauto_width=0\r\ntitle=0\r\n'

# ---- Off the taskbar after every command; a maximise undone ----
rm -f "$ini"
start_program_in_run
wait_until 15 find_main && wait_until 10 has_frame
off_taskbar() { window_has_state "$main" _NET_WM_STATE_SKIP_TASKBAR && window_has_state "$main" _NET_WM_STATE_SKIP_PAGER; }
above_is() {  # above_is 0|1
  if window_has_state "$main" _NET_WM_STATE_ABOVE; then (($1 == 1)); else (($1 == 0)); fi
}
check "off the taskbar at start" "$(xprop -id "$main" _NET_WM_STATE)" wait_until 5 off_taskbar
readonly DISPLAY_ON_TOP=8 INTERVAL_INPUT=5
for above in 0 1; do
  menu_command $(repeat $MENU_DISPLAY Down) Right $(repeat $DISPLAY_ON_TOP Down) Return
  wait_until 5 find_main
  check "stay-on-top switched to $above" "$(xprop -id "$main" _NET_WM_STATE)" wait_until 5 above_is $above
  check "stay-on-top $above: off the taskbar" "$(xprop -id "$main" _NET_WM_STATE)" wait_until 5 off_taskbar
done
menu_command $(repeat $MENU_INTERVAL Down) Right $(repeat $INTERVAL_INPUT Down) Return
if wait_until 10 box_open; then
  box=$(dialogs_of "$vesmo_pid" | head -1)
  press_in "$box" Escape
  wait_until 5 window_gone "$box"
  wait_until 5 find_main
  wait_until 5 above_is 1
  check "after the input box: off the taskbar" "$(xprop -id "$main" _NET_WM_STATE)" wait_until 5 off_taskbar
else
  fail "the interval input box opens" "no box"
fi

wait_until 5 find_main
normal_bounds=$(outer_geometry "$main")
"$wm_state_request" "$main" add MAXIMIZED_VERT MAXIMIZED_HORZ
not_maximised() { ! window_has_state "$main" _NET_WM_STATE_MAXIMIZED && outer_is "$normal_bounds"; }
if wait_until 5 not_maximised; then
  pass "a maximise is undone, back to $normal_bounds"
else
  fail "a maximise is undone, back to $normal_bounds" "now $(outer_geometry "$main"), $(xprop -id "$main" _NET_WM_STATE)"
fi

# ---- The hint on hover while another window is active ----
close_program
printf '%b' '[vesmo]\r\ninterval=0\r\n' >"$ini"
start_program_in_run
wait_until 15 find_main && wait_until 10 has_frame
xmessage -geometry +600+400 other >/dev/null 2>&1 &
other_pid=$!
started "$other_pid"
# xmessage names no process on its window; its class is the only one of that name on this display.
other_window() {
  local w
  for w in $(xdotool search --all --class xmessage 2>/dev/null); do
    window_viewable "$w" && xprop -id "$w" _NET_WM_WINDOW_TYPE WM_STATE 2>/dev/null | grep -q 'window state' && other=$w && return 0
  done
  return 1
}
if wait_until 10 other_window; then
  xdotool windowactivate "$other" 2>/dev/null
  wait_until 5 window_active "$other"
  # Qt marks its hint windows as tooltips (the tray icon also bypasses the window manager).
  hint_open() {
    local w
    for w in $(xdotool search --all --pid "$vesmo_pid" --name '.*' 2>/dev/null); do
      window_viewable "$w" && xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP &&
        return 0
    done
    return 1
  }
  read -r cx cy _ _ < <(client_geometry "$main")
  # The hint's text comes with the first tick: rest the mouse on the graph again until it shows.
  hinted=0
  for attempt in 1 2 3 4; do
    xdotool mousemove $((cx + 30 + attempt)) $((cy + 20))
    wait_until 3 hint_open && { hinted=1; break; }
  done
  check "hint on hover while another window is active" "no hint window" test "$hinted" -eq 1
  end_process "$other_pid"
  other_pid=""
else
  fail "another window to make active" "xmessage did not show"
fi
close_program

# ---- A window manager that frames the window late, and a close before it ever does ----
printf '%b' '[form]\r\nTop=200\r\nLeft=300\r\nWidth=260\r\nHeight=160\r\nauto_width=0\r\n' >"$ini"
# A file as the program writes it, so that an unchanged file is the same byte for byte.
start_program_in_run
wait_until 15 find_main && wait_until 10 has_frame && wait_until 10 outer_is "300 200 260 160"
close_program
before=$(<"$ini")
window_made() { main=$(xdotool search --all --pid "$vesmo_pid" --name '^Vesmo$' 2>/dev/null | head -1) && [[ -n $main ]]; }
kill -STOP "$openbox_pid"
start_program_in_run
if wait_until 15 window_made; then
  # The program has shown the window (its states are written before the map) and waits for the manager.
  skip_written() { xprop -id "$main" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
  wait_until 10 skip_written || fail "framed late: the window was shown" "no states on $main"
  kill -CONT "$openbox_pid"
  wait_until 15 find_main && wait_until 10 has_frame
  check "framed late: outer bounds as stored" "outer $(outer_geometry "$main")" wait_until 10 outer_is "300 200 260 160"
  close_program
  check "framed late: file unchanged" "now $(stored_bounds)" test "$(<"$ini")" == "$before"
  kill -STOP "$openbox_pid"
  start_program_in_run
  wait_until 15 window_made
  close_program
  check "never framed: the close keeps the stored bounds" "now $(stored_bounds)" test "$(<"$ini")" == "$before"
else
  fail "framed late: window made" "no window while the manager sleeps"
fi
kill -CONT "$openbox_pid"

echo "window: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
