#!/bin/bash
# The program on a StatusNotifier tray: a session bus of its own (dbus-run-session), Xvfb with
# openbox for the windows, and the test's own watcher and host (sni_host.py), which reads the
# item's picture and tip and clicks it as a panel does.
# With "late" the watcher starts after the program and goes away while the program is in the tray.
# Usage: status_notifier_test.sh VESMO [late]. Exit 77 (skipped) without the tools.
set -u
VESMO=$1
MODE=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../../scripts/virtual_display.sh"
require_commands Xvfb openbox xdotool xwininfo xprop xdpyinfo dbus-run-session
/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib, gi.repository.GLib' 2>/dev/null ||
    skip "python3-dbus or python3-gi is not installed"

make_scratch sni-test
fail() { echo "FAIL: $*"; cat "$work/run/vesmo.err" 2>/dev/null; exit 1; }

mkdir -m 700 "$work/xdg"
mkdir "$work/run"
export XDG_RUNTIME_DIR=$work/xdg HOME=$work
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM

start_x_server "$work" || fail "Xvfb did not start"
start_window_manager "$work" || fail "openbox did not start"

# In the tray from the start, a tick every half second (the typed interval).
printf '[vesmo]\r\ninterval=5\r\ninterval2=500\r\n[form]\r\nTop=120\r\nLeft=140\r\nminimized=1\r\n' \
    >"$work/run/vesmo0.ini"
dbus-run-session -- /usr/bin/python3 "$HERE/sni_host.py" "$VESMO" "$work/run" ${MODE:+"$MODE"}
rc=$?
((rc == 0)) || fail "the StatusNotifier host saw faults"
echo PASS
