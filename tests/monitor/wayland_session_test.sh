#!/bin/bash
# The program in a Wayland session: Debian's weston (headless) with XWayland. With WAYLAND_DISPLAY
# and DISPLAY set and no platform chosen it runs on XWayland (xcb); with no XWayland it runs on
# Wayland itself, says once on standard error what does not work there, and writes back the
# position it read; a platform the user chose is kept.
# Usage: wayland_session_test.sh VESMO. Exit 77 (skipped) without weston, Xwayland or qt6-wayland.
set -u
VESMO=$1
source "$(dirname "$0")/../support/script_prelude.sh"
require_commands weston Xwayland xwininfo
plugins=$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' -print -quit)")
[[ -e $plugins/libqwayland-generic.so ]] || skip "qt6-wayland is not installed"

make_scratch wayland-test
FAILED=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; FAILED=1; }

mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg HOME=$work
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
socket=vesmo-wl-$$
weston --backend=headless-backend.so --socket="$socket" --xwayland --idle-time=0 \
    --log="$work/weston.log" >/dev/null 2>&1 &
started $!
wait_until 20 grep -q "xserver listening on display" "$work/weston.log" ||
    { echo "FAIL: weston with XWayland did not start"; cat "$work/weston.log"; exit 1; }
wait_until 10 test -S "$XDG_RUNTIME_DIR/$socket" || { echo "FAIL: no Wayland socket"; exit 1; }
xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
echo "weston: Wayland $socket, XWayland $xdisplay"

maps_have() { grep -q "$2" "/proc/$1/maps" 2>/dev/null; }
note_count() { grep -c "Wayland では次の機能が使えません" "$1"; }

# run_case NAME ENV...: starts the program with the given environment in its own folder, where
# it reads Top=120 and Left=140; sets PID and RUN.
run_case() {
    local name=$1; shift
    RUN=$work/$name
    mkdir -p "$RUN"
    printf '[form]\r\nTop=120\r\nLeft=140\r\n' >"$RUN/vesmo0.ini"
    (cd "$RUN" && exec env XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket" "$@" "$VESMO" \
        >"$RUN/out" 2>"$RUN/err") &
    PID=$!
    started "$PID"
}
# end_case: SIGTERM, as a session's end; the program writes its file and ends.
end_case() {
    kill -TERM "$PID"
    wait_until 15 process_ended "$PID"
    wait "$PID" 2>/dev/null
}
stored() { grep -a "^$2=" "$1/vesmo0.ini" | head -1 | cut -d= -f2 | tr -d '\r'; }

# 1. XWayland there, no platform chosen: xcb.
run_case xwayland DISPLAY="$xdisplay"
if wait_until 20 maps_have "$PID" libqxcb.so; then pass "with XWayland the program runs on xcb"; else
    fail "with XWayland the program does not load the xcb platform"; fi
maps_have "$PID" libqwayland && fail "with XWayland the program loaded the wayland platform"
# The main window by its title and class (Qt's hidden leader window shares the title).
main_window_viewable() {
    local id
    id=$(xwininfo -display "$xdisplay" -root -tree | awk '/"Vesmo": \("vesmo" "Vesmo"\)/ {print $1; exit}')
    [[ -n $id ]] && xwininfo -display "$xdisplay" -id "$id" | grep -q IsViewable
}
if wait_until 20 main_window_viewable; then
    pass "its window is on XWayland's display"; else fail "no window on $xdisplay"; fi
end_case
(($(note_count "$RUN/err") == 0)) && pass "no Wayland note on xcb" || fail "a Wayland note on xcb"
[[ -f $RUN/vesmo0.ini ]] && pass "settings written on XWayland" || fail "no settings file"

# 2. No XWayland: Wayland itself, one note, the position read is the position written.
run_case wayland
if wait_until 20 maps_have "$PID" libqwayland; then pass "without XWayland the program runs on wayland"
else fail "without XWayland the program did not load the wayland platform: $(cat "$RUN/err")"; fi
wait_until 10 grep -q "Wayland" "$RUN/err" || true
end_case
count=$(note_count "$RUN/err")
((count == 1)) && pass "the Wayland note is said once" || fail "the Wayland note is said $count times"
top=$(stored "$RUN" Top) left=$(stored "$RUN" Left)
[[ $top == 120 && $left == 140 ]] && pass "the position read is written back (Top=$top Left=$left)" ||
    fail "the stored position changed on Wayland: Top=$top Left=$left"

# 3. The user's choice stands even where XWayland is there.
run_case chosen DISPLAY="$xdisplay" QT_QPA_PLATFORM=wayland
if wait_until 20 maps_have "$PID" libqwayland; then pass "QT_QPA_PLATFORM=wayland is kept"
else fail "QT_QPA_PLATFORM=wayland was overridden"; fi
end_case

((FAILED == 0)) && echo PASS || exit 1
