#!/usr/bin/env bash
# The program in Plasma's own system tray (plasmashell under kwin_x11 on Xvfb, a fresh home): the
# item shows the program's picture pixel for pixel, minimising and トレイに格納 take the window to
# the tray, a click on the item brings it back, a right click opens the item's menu, which leads with
# ウィンドウを表示 while the window is in the tray, and a maximise from KWin's button is undone.
# Usage: plasma_tray_test.sh PROGRAM ICON_PNG_WRITER. Exit 77 (skipped) without Plasma.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_lib.sh"

program=$(realpath "${1:?program}")
icon_png=$(realpath "${2:?icon png writer}")
require_commands plasmashell kwin_x11 Xvfb xdotool xwininfo xprop xdpyinfo import convert identify \
  gdbus dbus-daemon
[[ -x /usr/bin/python3 ]] || skip "python3 is not installed"

make_scratch plasma-tray "the Plasma tray test's folder"
vesmo_pid=""
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_CACHE_HOME
export XDG_RUNTIME_DIR=$work/xdg HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
start_x_server "$work" || { fail "display" "Xvfb did not start"; exit 1; }

# A session bus of the test's own. Plasma's helpers it starts (kded5, kglobalaccel5 ...) end with it
# and the X server.
bus_pid=""
reply=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$work/bus") ||
  { fail "display" "no session bus"; exit 1; }
bus_pid=$(sed -n 2p <<<"$reply")
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
stop_bus() { [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null; true; }
at_exit stop_bus

kwin_x11 >"$work/kwin.log" 2>&1 &
started $!
wait_until 60 window_manager_up || { fail "display" "kwin_x11 did not come up"; exit 1; }
plasmashell >"$work/plasma.log" 2>&1 &
started $!

watcher_property() {
  gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}
# In a Plasma session the session manager has kded5 load its watcher module; without one it is
# asked for here (kded5 starts on the bus when first called).
tray_up() {
  [[ $(watcher_property IsStatusNotifierHostRegistered) == *true* ]] && return 0
  gdbus call --session --dest org.kde.kded5 --object-path /kded --method org.kde.kded5.loadModule \
    statusnotifierwatcher >/dev/null 2>&1
  return 1
}
# The first start of Plasma in a fresh home builds its caches: slow under load.
wait_until 180 tray_up ||
  { fail "display" "Plasma's tray did not come up: $(tail -n 5 "$work/plasma.log" | tr '\n' ' ')"; exit 1; }
pass "plasmashell's system tray is up"

run=$work/run
mkdir -p "$run"
start_program_in_run
wait_until 30 find_main || { fail "the window appears" "no main window"; exit 1; }
item_registered() { /usr/bin/python3 "$here/tray_item_client.py" of "$vesmo_pid" >/dev/null; }
check "the item reaches Plasma's watcher" "$(watcher_property RegisteredStatusNotifierItems)" \
  wait_until 30 item_registered

# With the window shown the item shows the program's picture. Plasma's tray slot is 22 px: found
# pixel for pixel, it is not scaled from another size (a scaled one blends its pixels).
"$icon_png" "$work/program22.png" 22 2>/dev/null || { fail "the program's picture" "not written"; exit 1; }
read -r _ screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, s, "x"); print s[1], s[2]}')
panel_top=$((screen_h - 60))
shot() { screenshot "$work/shot.ppm" 2>/dev/null; }
picture_in_tray() {
  shot && /usr/bin/python3 "$here/find_picture.py" "$work/shot.ppm" "$work/program22.png" \
    0 "$panel_top" 1024 60 >"$work/found"
}
if wait_until 30 picture_in_tray; then
  read -r ix iy <"$work/found"
  pass "the tray shows the program's 22 px picture pixel for pixel at $ix,$iy"
else
  fail "the tray shows the program's picture pixel for pixel" "$(cat "$work/found")"
  exit 1
fi
icon_x=$((ix + 11)) icon_y=$((iy + 11))

hidden() { window_gone "$main" && process_running "$vesmo_pid"; }
click_item() { xdotool mousemove "$icon_x" "$icon_y" click "$1"; }

# Plasma's own menu for the item: a popup of plasmashell, not of the program. Prints "X Y W H".
item_menu_geometry() {
  local w x y mw h
  for w in $(xdotool search --all --onlyvisible --class plasmashell 2>/dev/null); do
    [[ $(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null) == *_NET_WM_WINDOW_TYPE_POPUP_MENU* ]] || continue
    read -r x y mw h < <(client_geometry "$w") && ((h >= 60)) && echo "$x $y $mw $h" && return 0
  done
  return 1
}
item_menu_closed() { ! item_menu_geometry; }
open_item_menu() { click_item 3 && wait_until 15 item_menu_geometry; }
# Opens the item's menu with a right click, prints its height, and closes it again.
item_menu_opened_height() {
  local _x _y _w h
  open_item_menu || return 1
  read -r _x _y _w h < <(item_menu_geometry)
  xdotool key Escape
  wait_until 10 item_menu_closed || return 1
  echo "$h"
}

shown_menu=$(item_menu_opened_height)
check "a right click on the item opens its menu" "no menu of plasmashell" test -n "$shown_menu"

# KWin minimises a window that asks for no taskbar button; the program takes it to the tray.
allowed=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
echo "NOTE: KWin allows: ${allowed#*= }"
check "KWin offers minimise" "$allowed" test "${allowed/_NET_WM_ACTION_MINIMIZE/}" != "$allowed"
xdotool windowminimize "$main"
check "minimising takes the window to the tray" "still viewable" wait_until 15 hidden

tray_menu=$(item_menu_opened_height)
# One item more: ウィンドウを表示 leads while the window is in the tray.
check "in the tray the item's menu has one item more" "shown ${shown_menu:-none}, in the tray ${tray_menu:-none}" \
  test -n "$tray_menu" -a -n "$shown_menu" -a "${tray_menu:-0}" -gt "${shown_menu:-0}"

click_item 1
check "a click on the item brings the window back" "not viewable" wait_until 15 window_viewable "$main"

if wait_until 10 window_viewable "$main"; then
  menu_command $(repeat $MENU_TRAY Down) Return
  check "トレイに格納 takes the window to the tray" "still viewable" wait_until 15 hidden
  click_item 1
  check "a click brings it back from トレイに格納" "not viewable" wait_until 15 window_viewable "$main"
fi

# The menu's first item, ウィンドウを表示, brings the window back as well.
if wait_until 10 window_viewable "$main"; then
  xdotool windowminimize "$main"
  if wait_until 15 hidden && open_item_menu; then
    read -r mx my mw _ < <(item_menu_geometry)
    xdotool mousemove $((mx + mw / 2)) $((my + 14)) click 1
    check "the menu's ウィンドウを表示 brings the window back" "not viewable" wait_until 15 window_viewable "$main"
  else
    fail "the menu's ウィンドウを表示" "the window did not go to the tray, or no menu"
  fi
fi

# KWin's Breeze frame draws a maximise button left of the close button: a click on it maximises for
# a moment, and the program goes back to its own size.
if wait_until 10 window_viewable "$main"; then
  normal=$(outer_geometry "$main")
  read -r ox oy ow _ <<<"$normal"
  xprop -spy -id "$main" _NET_WM_STATE >"$work/states" 2>/dev/null &
  spy=$!
  started "$spy"
  wait_until 5 test -s "$work/states"
  xdotool mousemove $((ox + ow - 54)) $((oy + 20)) click 1
  maximised_once() { grep -q _NET_WM_STATE_MAXIMIZED "$work/states"; }
  restored() { ! window_has_state "$main" _NET_WM_STATE_MAXIMIZED && outer_is "$normal"; }
  outer_is() { [[ $(outer_geometry "$main") == "$1" ]]; }
  check "a click on KWin's maximise button maximises" "no such state seen" wait_until 10 maximised_once
  check "the maximise is undone, back to $normal" "now $(outer_geometry "$main")" wait_until 10 restored
  end_process "$spy"
fi

close_program
echo "plasma tray: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
