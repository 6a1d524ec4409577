#!/bin/bash
# The tray icon on a real X display: Xvfb, openbox and the XEmbed tray host tint2. The probe
# starts before the tray host (its icon must appear once the host is up); a screenshot of the
# tray must show the picture pixel for pixel, in colour and in black and white; the probe's
# windows must carry the skip-taskbar and skip-pager states, and lose them when asked.
# Usage: real_display_test.sh PROBE. Exit 77 (skipped) without the display tools.
set -u
PROBE=$1
SKIP=77
for tool in Xvfb openbox tint2 import xprop xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done

DIR=$(mktemp -d /tmp/vesmo-tray-test.XXXXXX)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do
        # an exited child may linger as a zombie for a moment; do not wait on it forever
        for _ in $(seq 20); do
            grep -q '^State:.*[ZX]' /proc/$pid/status 2>/dev/null || [ ! -e /proc/$pid ] && break
            sleep 0.1
        done
    done
    rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- probe output:"; cat "$DIR/probe.out" 2>/dev/null; exit 1; }

# wait_for SECONDS COMMAND...: polls every 0.1 s
wait_for() {
    local tries=$(($1 * 10)); shift
    while ((tries-- > 0)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
probe_said() { grep -q "^$1" "$DIR/probe.out"; }
probe_value() { grep "^$1 " "$DIR/probe.out" | head -1 | cut -d' ' -f2-; }

mkdir -m 700 "$DIR/xdg"
export XDG_RUNTIME_DIR=$DIR/xdg HOME=$DIR
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM  # XEmbed on X11, no session bus

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$DIR/display" 2>"$DIR/xvfb.log" &
PIDS+=($!)
wait_for 10 test -s "$DIR/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$DIR/display")
wait_for 10 xdpyinfo || fail "display $DISPLAY does not answer"

# Under a loaded machine the window manager has been seen to give up at its first start: try again.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for attempt in 1 2 3; do
    openbox --sm-disable >"$DIR/openbox.log" 2>&1 &
    PIDS+=($!)
    wait_for 20 wm_up && break
    echo "openbox attempt $attempt: $(tail -n 3 "$DIR/openbox.log" | tr '\n' ' ')"
done
wm_up || fail "openbox did not start"

"$PROBE" show "$DIR" >"$DIR/probe.out" 2>"$DIR/probe.err" &
PIDS+=($!)
wait_for 10 probe_said TRAY || fail "probe did not start"
[ "$(probe_value TRAY)" = 0 ] || fail "a tray was there before the tray host started"

mkdir -p "$DIR/.config/tint2"
cat >"$DIR/.config/tint2/tint2rc" <<'RC'
panel_items = S
panel_size = 100% 32
panel_position = bottom right horizontal
panel_background_id = 0
systray_padding = 4 4 4
systray_background_id = 0
systray_icon_size = 24
systray_icon_asb = 100 0 0
RC
tint2 -c "$DIR/.config/tint2/tint2rc" >"$DIR/tint2.log" 2>&1 &
PIDS+=($!)
wait_for 20 probe_said ICON || fail "the icon did not appear once the tray host started"
read -r X Y W H <<<"$(probe_value ICON)"
echo "icon at $X,$Y size ${W}x$H"
((W >= 16 && H >= 16)) || fail "icon too small: ${W}x$H"

# check_shot MODE: the tray host may take a moment to repaint
check_shot() {
    local n
    for n in $(seq 20); do
        import -window root "$DIR/shot.png" 2>/dev/null &&
            "$PROBE" check "$DIR/shot.png" "$X" "$Y" "$W" "$H" "$1" >"$DIR/check.out" && return 0
        sleep 0.25
    done
    cat "$DIR/check.out"
    return 1
}
check_shot colour || fail "the tray does not show the colour picture"
echo "colour picture: $(cat "$DIR/check.out")"
touch "$DIR/mono"
wait_for 10 probe_said MONO || fail "probe did not switch to black and white"
check_shot mono || fail "the tray does not show the black-and-white picture"
echo "black-and-white picture: $(cat "$DIR/check.out")"

wait_for 10 probe_said WINDOW_A_RESHOWN || fail "probe windows did not come up"
for name in WINDOW_A WINDOW_B; do
    id=$(probe_value $name)
    state=$(xprop -id "$id" _NET_WM_STATE)
    echo "$name: $state"
    grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state" || fail "$name is on the taskbar"
    grep -q _NET_WM_STATE_SKIP_PAGER <<<"$state" || fail "$name is on the pager"
done
touch "$DIR/clear"
wait_for 10 probe_said WINDOW_B_CLEARED || fail "probe did not clear the states"
state=$(xprop -id "$(probe_value WINDOW_B)" _NET_WM_STATE)
echo "WINDOW_B cleared: $state"
grep -q _NET_WM_STATE_SKIP <<<"$state" && fail "WINDOW_B keeps a skip state"
echo "PASS"
