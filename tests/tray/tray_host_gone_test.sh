#!/usr/bin/env bash
# The XEmbed tray host goes away while the program lives in the tray: with no icon left to bring
# it back, the window comes back by itself. Xvfb, openbox and tint2; the real program starts in
# the tray (minimized=1), its icon docks, tint2 ends, and the main window must show.
# Usage: tray_host_gone_test.sh VESMO. Exit 77 (skipped) without the display tools.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_lib.sh"

program=$(realpath "${1:?program}")
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo

make_scratch tray-gone Logs
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM  # XEmbed, no session bus
start_display_checked "$work" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }
tint2_pid=${VD_PIDS[-1]}

# The icon is docked when a small window of the program is viewable inside tint2's panel.
icon_docked() {
  local w _x _y width height
  for w in $(xdotool search --all --pid "$vesmo_pid" --name '.*' 2>/dev/null); do
    window_viewable "$w" || continue
    read -r _x _y width height < <(client_geometry "$w") || continue
    ((width <= 64 && height <= 64)) && return 0
  done
  return 1
}
main_shown() { find_main; }

run=$work/run
mkdir -p "$run"
printf '[form]\r\nTop=100\r\nLeft=100\r\nminimized=1\r\n' >"$run/vesmo0.ini"
(cd "$run" && exec "$program") >"$run/vesmo.log" 2>&1 &
vesmo_pid=$!
started "$vesmo_pid"

check "the icon docks in the tray" "no small viewable window of the program" wait_until 20 icon_docked
check "the window stays hidden while the tray holds the icon" "the main window is viewable" \
  test -z "$(main_window_of "$vesmo_pid" | while read -r w; do window_viewable "$w" && echo "$w"; done)"

end_process "$tint2_pid"
wait_until 10 process_ended "$tint2_pid"
check "the tray host gone, the window comes back" "no viewable main window 15 s later" \
  wait_until 15 main_shown
check "the program still runs" "it ended" process_running "$vesmo_pid"

echo "tray host gone: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
