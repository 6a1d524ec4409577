#!/usr/bin/env bash
# The built program's main window under the window managers users run, one per run: openbox with
# tint2, xfwm4 with xfce4-panel, KWin (kwin_x11, no panel). On each: the title bar switch keeps the
# outer bounds; a stored size of 0 still gives a window; a maximise in one direction is undone; the
# menu's トレイに格納 goes where minimising goes; and where the manager draws a frame, a drag of its
# corner ends in equal width with every client pixel painted and the shown bounds saved.
# Usage: desktop_window_test.sh PROGRAM WM_STATE_REQUEST openbox|xfwm4|kwin
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

program=$(realpath "${1:?program}")
wm_state_request=$(realpath "${2:?wm_state_request}")
wm=${3:?window manager}
require_commands Xvfb xdotool xwininfo xprop xdpyinfo import dbus-daemon
case $wm in
  openbox) require_commands openbox tint2 ;;
  xfwm4) require_commands xfwm4 xfce4-panel ;;
  kwin) require_commands kwin_x11 ;;
  *) echo "unknown window manager $wm"; exit 2 ;;
esac

make_scratch "desktop-$wm" Files
vesmo_pid=""
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$work/xdg HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
start_x_server "$work" || { fail "display" "Xvfb did not start"; exit 1; }

# A session bus of the test's own: xfce4-panel offers its tray over it, KWin wants one.
bus_pid=""
start_bus() {
  local reply
  reply=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    --address="unix:path=$work/bus") || return 1
  bus_pid=$(sed -n 2p <<<"$reply")
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
}
stop_bus() { [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null; true; }
at_exit stop_bus

tray_up() { :; }
case $wm in
  openbox)
    start_window_manager "$work" || { fail "display" "openbox did not come up"; exit 1; }
    HOME=$work/home tint2 >"$work/tint2.log" 2>&1 &
    started $!
    tray_up() { [[ $(xwininfo -root -tree) == *'"tint2"'* ]]; }
    ;;
  xfwm4)
    start_bus || { fail "display" "no session bus"; exit 1; }
    xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
    started $!
    wait_until 20 window_manager_up || { fail "display" "xfwm4 did not come up"; exit 1; }
    xfce4-panel >"$work/panel.log" 2>&1 &
    started $!
    # The panel's tray takes StatusNotifier items over the bus.
    tray_up() {
      [[ $(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.ListNames) == *org.kde.StatusNotifierWatcher* ]]
    }
    ;;
  kwin)
    start_bus || { fail "display" "no session bus"; exit 1; }
    kwin_x11 >"$work/kwin.log" 2>&1 &
    started $!
    wait_until 30 window_manager_up || { fail "display" "kwin_x11 did not come up"; exit 1; }
    ;;
esac
wait_until 30 tray_up || { fail "display" "the tray host did not come up"; exit 1; }

run=$work/run
ini=$run/vesmo0.ini
mkdir -p "$run"

# KWin without a decoration plugin draws no frame; the other two frame a titled window.
framed_wm() { [[ $wm != kwin ]]; }
wait_framed() { if framed_wm; then wait_until 10 has_frame; fi; }
titled_frame_shown() { has_frame || ! framed_wm; }

# Black pixels in the client area: what neither the graph nor the rate text painted.
unpainted_pixels() {
  local x y w h
  read -r x y w h < <(client_geometry "$main") || return 1
  import -window root -depth 8 -crop "${w}x${h}+${x}+${y}" txt:- 2>/dev/null |
    awk 'NR > 1 && / #000000 / {n++} END {print n + 0}'
}

# ---- The title bar switch keeps the outer bounds, off and on, again and again ----
# Without equal width the stored outer bounds are shown exactly.
printf '%b' '[form]\r\nTop=120\r\nLeft=200\r\nWidth=250\r\nHeight=150\r\nauto_width=0\r\n' >"$ini"
start_program_in_run
if wait_until 15 find_main && wait_framed; then
  check "the first start shows the stored bounds" "outer $(outer_geometry "$main")" \
    wait_until 10 outer_is "200 120 250 150"
  echo "NOTE: $wm titled window allows: $(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //')"
  check_title_switch_keeps_outer
else
  fail "window appears" "no main window"
  close_program
fi

check_least_size_start

# ---- A maximise in one direction is undone ----
printf '%b' '[form]\r\nTop=150\r\nLeft=150\r\nWidth=242\r\nHeight=150\r\n' >"$ini"
start_program_in_run
if wait_until 15 find_main && wait_framed; then
  # The stored outer bounds, the client width rounded down to the bar style's 40 px.
  read -r fl fr _ _ < <(frame_extents "$main")
  client_width=$((242 - fl - fr))
  want="150 150 $((client_width - client_width % 40 + fl + fr)) 150"
  check "a second start shows its stored bounds" "outer $(outer_geometry "$main"), want $want" \
    wait_until 10 outer_is "$want"
  normal=$(outer_geometry "$main")
  allowed=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
  # xfwm4 takes the window's hint and offers no maximise at all; the others maximise anyway.
  if [[ $allowed != *_NET_WM_ACTION_MAXIMIZE_VERT* ]]; then
    check "$wm offers no maximise" "$allowed" test "$wm" == xfwm4
    directions=()
  else
    directions=(MAXIMIZED_VERT MAXIMIZED_HORZ)
  fi
  for direction in "${directions[@]}"; do
    # Every change of the states is logged, so the maximise is seen to come before it goes.
    xprop -spy -id "$main" _NET_WM_STATE >"$work/states-$direction" 2>/dev/null &
    spy=$!
    started "$spy"
    wait_until 5 test -s "$work/states-$direction"
    "$wm_state_request" "$main" add "$direction"
    maximised_once() { grep -q "_NET_WM_STATE_$direction" "$work/states-$direction"; }
    restored() { ! window_has_state "$main" _NET_WM_STATE_MAXIMIZED && outer_is "$normal"; }
    if wait_until 5 maximised_once; then
      check "$direction alone is undone, back to $normal" \
        "now $(outer_geometry "$main"), $(xprop -id "$main" _NET_WM_STATE)" wait_until 5 restored
    else
      fail "$direction: the window manager maximises" "no such state seen"
    fi
    end_process "$spy"
  done
fi
close_program

# ---- A drag of the frame's corner ends in equal width, painted whole, saved as shown ----
if framed_wm; then
  # Nothing is drawn black: the sent series and the rate text get colours of their own.
  printf '%b' '[vesmo]\r\ncolor1=255\r\ncolor4=255\r\n[form]\r\nTop=100\r\nLeft=100\r\nWidth=250\r\nHeight=150\r\n[font]\r\nColor=16711680\r\n' >"$ini"
  start_program_in_run
  if wait_until 15 find_main && wait_until 10 has_frame; then
    for dx in 37 13 61; do
      read -r x y w h < <(outer_geometry "$main")
      xdotool mousemove $((x + w - 2)) $((y + h - 2)) mousedown 1
      sleep 0.3
      xdotool mousemove $((x + w + dx / 2)) $((y + h + 3))
      sleep 0.3
      xdotool mousemove $((x + w + dx)) $((y + h + 5))
      sleep 0.3
      xdotool mouseup 1
      equal_width() { local _x _y cw _h; read -r _x _y cw _h < <(client_geometry "$main") && ((cw % 40 == 0)); }
      check "drag by $dx: equal width once the button is up" "client $(client_geometry "$main")" wait_until 5 equal_width
      all_painted() { [[ $(unpainted_pixels) == 0 ]]; }
      check "drag by $dx: every client pixel painted" "$(unpainted_pixels) black" wait_until 3 all_painted
    done
    shown=$(outer_geometry "$main")
    close_program
    read -r _ _ sw sh <<<"$shown"
    check "the dragged size is saved as shown" "shown $shown, saved $(stored Width)x$(stored Height)" \
      test "$(stored Width)x$(stored Height)" == "${sw}x${sh}"
  else
    fail "drag: window appears framed" "no framed main window"
    close_program
  fi
fi

# ---- トレイに格納 goes where minimising goes ----
rm -f "$ini"
start_program_in_run
if wait_until 15 find_main; then
  menu_command $(repeat $MENU_TRAY Down) Return
  hidden() { window_gone "$main" && process_running "$vesmo_pid"; }
  check "トレイに格納 hides the window" "still viewable" wait_until 5 hidden
  close_program
  # Without a tray host the window manager keeps the window, minimised, as minimising does.
  in_tray=1
  [[ $wm == kwin ]] && in_tray=0
  check "トレイに格納: minimized=$in_tray is saved" "minimized=$(stored minimized)" \
    test "$(stored minimized)" == "$in_tray"
else
  fail "トレイに格納: window appears" "no main window"
  close_program
fi

echo "desktop $wm: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
