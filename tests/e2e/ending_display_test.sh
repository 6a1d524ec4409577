#!/usr/bin/env bash
# Ends that skip the usual close, on a real display (Xvfb, openbox, tint2):
# - the X server goes away: the settings are still written, from the state the window held;
# - closed by the user with a save that fails, the box waits for a click, but SIGTERM still ends
#   the program at once.
# Usage: ending_display_test.sh PATH_TO_VESMO. Exit 77 (skipped) without the display tools.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
vesmo=$(realpath "${1:?vesmo}")
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo

make_scratch ending-display Logs
vesmo_pid=""
unset DBUS_SESSION_BUS_ADDRESS

start_in() {  # start_in FOLDER: the program with FOLDER as its current folder
  (cd "$1" && exec "$vesmo") >"$1/out.log" 2>"$1/err.log" &
  vesmo_pid=$!
  started "$vesmo_pid"
  main=""
  wait_until 15 find_main
}
setting() { tr -d '\r' <"$1" | grep -x "$2=.*" | head -1 | cut -d= -f2; }

# ---- The X server is killed ----
mkdir -p "$work/lost/home" "$work/lost/run"
start_display_checked "$work/lost" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }
xserver=${VD_PIDS[0]}
if start_in "$work/lost/run"; then
  pass "lost display: the window appears"
  # State that only the running window knows: a 1 s interval and a new place.
  menu_command $(repeat "$MENU_INTERVAL" Down) Right Return || fail "lost display: the menu opens" "no popup menu"
  xdotool windowmove "$main" 300 200
  wait_until 5 sh -c "xwininfo -id $main | grep -q 'Absolute upper-left X: *3[0-9][0-9]'"
  read -r ox oy _ _ < <(outer_geometry "$main")
  kill "$xserver"
  check "lost display: the program ends" "still running" wait_until 10 process_ended "$vesmo_pid"
  check "lost display: Qt reports the broken connection" "$(tail -n 3 "$work/lost/run/err.log")" \
    grep -q "X11 connection broke" "$work/lost/run/err.log"
  ini=$work/lost/run/vesmo0.ini
  check "lost display: vesmo0.ini is written" "no file" test -f "$ini"
  if [[ -f $ini ]]; then
    check "lost display: the interval chosen is kept" "interval=$(setting "$ini" interval)" \
      test "$(setting "$ini" interval)" = 0
    check "lost display: the window's place is kept" \
      "Left=$(setting "$ini" Left) Top=$(setting "$ini" Top), window at $ox,$oy" \
      test "$(setting "$ini" Left)" = "$ox" -a "$(setting "$ini" Top)" = "$oy"
  fi
else
  fail "lost display: the window appears" "no main window within 15 s"
fi
end_process "$vesmo_pid"
stop_virtual_display

# ---- Closed by the user, the save fails, then SIGTERM ----
mkdir -p "$work/term/home" "$work/term/run/vesmo0.ini"  # a folder in the file's place
start_display_checked "$work/term" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }
if start_in "$work/term/run"; then
  pass "close: the window appears"
  box_open() { [[ -n $(dialogs_of "$vesmo_pid") ]]; }
  no_box() { ! box_open; }
  # The file could not be read either: that box is answered first.
  if wait_until 5 box_open; then
    for b in $(dialogs_of "$vesmo_pid"); do xdotool windowactivate --sync "$b" key Return 2>/dev/null; done
  fi
  check "close: no box before the close" "a box stays open" wait_until 5 no_box
  wait_until 5 find_main  # the box carries the same title: find the window again
  menu_command $(repeat "$MENU_EXIT" Down) Return || fail "close: the menu opens" "no popup menu"
  check "close: the save-failure box waits for the user" "no box" wait_until 10 box_open
  kill -TERM "$vesmo_pid"
  # The box would wait for ever; the deadline leaves room for a busy machine.
  check "close: SIGTERM ends the program while the box is open" "still running" \
    wait_until 10 process_ended "$vesmo_pid"
else
  fail "close: the window appears" "no main window within 15 s"
fi

echo "$E2E_PASSES passed, $E2E_FAILURES failed"
((E2E_FAILURES == 0))
