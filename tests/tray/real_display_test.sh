#!/bin/bash
# The tray icon on a real X display: Xvfb, openbox and the XEmbed tray host tint2. The probe
# starts before the tray host (its icon must appear once the host is up); a screenshot of the
# tray must show the picture pixel for pixel, in colour and in black and white; the probe's
# windows must carry the skip-taskbar and skip-pager states, and lose them when asked.
# Usage: real_display_test.sh PROBE. Exit 77 (skipped) without the display tools.
set -u
PROBE=$1
source "$(dirname "$0")/../../scripts/virtual_display.sh"
require_commands Xvfb openbox tint2 import xprop xdpyinfo

make_scratch tray-test
fail() { echo "FAIL: $*"; echo "--- probe output:"; cat "$work/probe.out" 2>/dev/null; exit 1; }

probe_said() { grep -q "^$1" "$work/probe.out"; }
probe_value() { grep "^$1 " "$work/probe.out" | head -1 | cut -d' ' -f2-; }

mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg HOME=$work
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM  # XEmbed on X11, no session bus

start_x_server "$work" || fail "Xvfb did not start"
start_window_manager "$work" || fail "openbox did not start"

"$PROBE" show "$work" >"$work/probe.out" 2>"$work/probe.err" &
started $!
wait_until 10 probe_said TRAY || fail "probe did not start"
[ "$(probe_value TRAY)" = 0 ] || fail "a tray was there before the tray host started"

mkdir -p "$work/.config/tint2"
cat >"$work/.config/tint2/tint2rc" <<'RC'
panel_items = S
panel_size = 100% 32
panel_position = bottom right horizontal
panel_background_id = 0
systray_padding = 4 4 4
systray_background_id = 0
systray_icon_size = 24
systray_icon_asb = 100 0 0
RC
tint2 -c "$work/.config/tint2/tint2rc" >"$work/tint2.log" 2>&1 &
started $!
wait_until 20 probe_said ICON || fail "the icon did not appear once the tray host started"
read -r X Y W H <<<"$(probe_value ICON)"
echo "icon at $X,$Y size ${W}x$H"
((W >= 16 && H >= 16)) || fail "icon too small: ${W}x$H"

# check_shot MODE: the tray host may take a moment to repaint
check_shot() {
    local n
    for n in $(seq 20); do
        import -window root "$work/shot.png" 2>/dev/null &&
            "$PROBE" check "$work/shot.png" "$X" "$Y" "$W" "$H" "$1" >"$work/check.out" && return 0
        sleep 0.25
    done
    cat "$work/check.out"
    return 1
}
check_shot colour || fail "the tray does not show the colour picture"
echo "colour picture: $(cat "$work/check.out")"
touch "$work/mono"
wait_until 10 probe_said MONO || fail "probe did not switch to black and white"
check_shot mono || fail "the tray does not show the black-and-white picture"
echo "black-and-white picture: $(cat "$work/check.out")"

wait_until 10 probe_said WINDOW_A_RESHOWN || fail "probe windows did not come up"
for name in WINDOW_A WINDOW_B; do
    id=$(probe_value $name)
    state=$(xprop -id "$id" _NET_WM_STATE)
    echo "$name: $state"
    grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state" || fail "$name is on the taskbar"
    grep -q _NET_WM_STATE_SKIP_PAGER <<<"$state" || fail "$name is on the pager"
done
touch "$work/clear"
wait_until 10 probe_said WINDOW_B_CLEARED || fail "probe did not clear the states"
state=$(xprop -id "$(probe_value WINDOW_B)" _NET_WM_STATE)
echo "WINDOW_B cleared: $state"
grep -q _NET_WM_STATE_SKIP <<<"$state" && fail "WINDOW_B keeps a skip state"
echo "PASS"
