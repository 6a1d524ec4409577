#!/bin/bash
# The program on a StatusNotifier tray: a session bus of its own (dbus-run-session), Xvfb with
# openbox for the windows, and the test's own watcher and host (sni_host.py), which reads the
# item's picture and tip and clicks it as a panel does.
# Usage: status_notifier_test.sh VESMO. Exit 77 (skipped) without the tools.
set -u
VESMO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
SKIP=77
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib, gi.repository.GLib' 2>/dev/null ||
    { echo "SKIP: python3-dbus or python3-gi is not installed"; exit $SKIP; }

DIR=$(mktemp -d /tmp/vesmo-sni-test.XXXXXX)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do
        for _ in $(seq 20); do
            grep -q '^State:.*[ZX]' /proc/$pid/status 2>/dev/null || [ ! -e /proc/$pid ] && break
            sleep 0.1
        done
    done
    rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$DIR/run/vesmo.err" 2>/dev/null; exit 1; }
wait_for() {
    local tries=$(($1 * 10)); shift
    while ((tries-- > 0)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

mkdir -m 700 "$DIR/xdg"
mkdir "$DIR/run"
export XDG_RUNTIME_DIR=$DIR/xdg HOME=$DIR
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$DIR/display" 2>"$DIR/xvfb.log" &
PIDS+=($!)
wait_for 10 test -s "$DIR/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$DIR/display")
wait_for 10 xdpyinfo || fail "display $DISPLAY does not answer"
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for attempt in 1 2 3; do
    openbox --sm-disable >"$DIR/openbox.log" 2>&1 &
    PIDS+=($!)
    wait_for 20 wm_up && break
    echo "openbox attempt $attempt failed"
done
wm_up || fail "openbox did not start"

# In the tray from the start, a tick every half second (the typed interval).
printf '[vesmo]\r\ninterval=5\r\ninterval2=500\r\n[form]\r\nTop=120\r\nLeft=140\r\nminimized=1\r\n' \
    >"$DIR/run/vesmo0.ini"
dbus-run-session -- /usr/bin/python3 "$HERE/sni_host.py" "$VESMO" "$DIR/run"
rc=$?
((rc == 0)) || fail "the StatusNotifier host saw faults"
echo PASS
