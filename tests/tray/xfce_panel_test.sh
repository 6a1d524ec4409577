#!/bin/bash
# The program beside a real xfce4-panel (its own StatusNotifier watcher and host) under xfwm4 on
# Xvfb, with the panel's default configuration: a click on the item brings the window back, and
# the item's picture is shown pixel for pixel in the panel's 22 px slot, not shrunk from a larger
# one. Usage: xfce_panel_test.sh VESMO ICON_PNG_WRITER PIXELS. Exit 77 (skipped) without the panel.
set -u
VESMO=$1 ICON_PNG=$2 PIXELS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../scripts/virtual_display.sh"
require_commands Xvfb xfwm4 xfce4-panel xdotool xwininfo xprop xdpyinfo import convert identify \
    gdbus dbus-run-session
[[ -x /usr/bin/python3 ]] || skip "python3 is not installed"

# The panel and the program share a session bus of their own.
if [[ -z ${VESMO_XFCE_SESSION:-} ]]; then
    VESMO_XFCE_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

make_scratch xfce-test "the xfce4-panel test's folder"
fail() { echo "FAIL: $*"; cat "$work/vesmo.err" 2>/dev/null; exit 1; }
pass() { echo "PASS: $*"; }

mkdir -m 700 "$work/xdg"
mkdir -p "$work/home" "$work/run"
# A home of its own: the panel starts from Debian's default layout, with its tray.
export XDG_RUNTIME_DIR=$work/xdg HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

start_x_server "$work" || fail "Xvfb did not start"
xfwm4 --compositor=off >"$work/xfwm4.log" 2>&1 &
started $!
wait_until 20 window_manager_up || fail "xfwm4 did not start"
xfce4-panel >"$work/panel.log" 2>&1 &
started $!

watcher_items() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems 2>/dev/null
}
wait_until 30 watcher_items || fail "xfce4-panel's tray did not come up" "$(tail -n 5 "$work/panel.log")"

# In the tray from the start.
printf '[vesmo]\r\ninterval=5\r\ninterval2=500\r\n[form]\r\nTop=200\r\nLeft=300\r\nminimized=1\r\n' \
    >"$work/run/vesmo0.ini"
(cd "$work/run" && exec "$VESMO") 2>"$work/vesmo.err" &
vesmo_pid=$!
started $vesmo_pid
wait_until 20 /usr/bin/python3 "$HERE/tray_item_client.py" of "$vesmo_pid" ||
    fail "the program's item did not reach the panel's watcher"

main_window_viewable() {
    local id
    for id in $(xwininfo -root -tree | awk '/"Vesmo": \("vesmo" "Vesmo"\)/ {print $1}'); do
        xwininfo -id "$id" | grep -q IsViewable && return 0
    done
    return 1
}
shot() { import -window root -depth 8 "$work/shot.ppm" 2>/dev/null; }
# The live picture with no traffic is the graph's background colour: where it lies in the panel.
icon_in_panel() { shot && "$PIXELS" "$work/shot.ppm" bbox 0 0 1024 40 008080 >"$work/icon"; }
wait_until 20 icon_in_panel || fail "the live picture is not in the panel"
read -r ix iy iw ih <"$work/icon"
((iw == 16 && ih == 16)) || fail "the live picture in the panel is ${iw}x${ih}, not 16x16"
pass "the live picture is in the panel at ${ix},${iy}, 16x16"
main_window_viewable && fail "started in the tray, the window is shown"

# One click, as the panel's users make it.
xdotool mousemove $((ix + 8)) $((iy + 8)) click 1
wait_until 10 main_window_viewable || fail "a click on the panel's item does not bring the window back"
pass "a click on the item brings the window back"

# With the window shown the item shows the program's picture: exactly its 16 px, where a picture
# shrunk from a larger one would blend its pixels.
"$ICON_PNG" "$work/program16.png" 16 2>/dev/null || fail "the program's picture cannot be written"
program_picture_in_panel() {
    shot && /usr/bin/python3 "$HERE/find_picture.py" "$work/shot.ppm" "$work/program16.png" \
        $((ix - 8)) 0 32 40 >"$work/found"
}
wait_until 15 program_picture_in_panel ||
    fail "the panel does not show the program's 16 px picture pixel for pixel: $(cat "$work/found")"
pass "the panel shows the program's picture pixel for pixel at $(cat "$work/found")"

kill -TERM "$vesmo_pid"
wait_until 15 process_ended "$vesmo_pid" || fail "the program does not end on SIGTERM"
echo PASS
