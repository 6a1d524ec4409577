#!/bin/bash
# The program's item in waybar's tray under sway (headless backend, XWayland for the window),
# with waybar's tray at a 22 px icon size: waybar takes the largest picture an item offers and
# scales it to that size, so the 16 px picture must come out pixel for pixel. sway refuses to run
# as root: the session runs as nobody, from a folder of its own.
# Usage: waybar_test.sh VESMO ICON_PNG_WRITER. Exit 77 (skipped) without sway, waybar or grim.
set -u
VESMO=$1 ICON_PNG=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../support/script_prelude.sh"
require_commands sway waybar grim swaymsg setpriv dbus-run-session convert identify
require_root "running sway as an unprivileged user"
[[ -x /usr/bin/python3 ]] || skip "python3 is not installed"
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
as_nobody test -x "$VESMO" -a -r "$HERE/find_picture.py" ||
    skip "the build is out of an unprivileged user's reach"

make_scratch waybar-test "the waybar test's folder"
fail() { echo "FAIL: $*"; tail -n 5 "$work"/home/*.log 2>/dev/null; exit 1; }
mkdir -p "$work/home/.config/waybar" "$work/run" "$work/xdg"
chmod 700 "$work/xdg"
cat >"$work/home/sway.conf" <<EOF
xwayland enable
output HEADLESS-1 resolution 1024x768
exec sh -c 'echo "\$DISPLAY" > $work/display'
bar {
  swaybar_command waybar
}
EOF
echo '{ "modules-right": ["tray"], "tray": { "icon-size": 22 } }' >"$work/home/.config/waybar/config"
printf '[vesmo]\r\ninterval=5\r\ninterval2=500\r\n[form]\r\nminimized=0\r\n' >"$work/run/vesmo0.ini"
"$ICON_PNG" "$work/program16.png" 16 2>/dev/null || fail "the program's picture cannot be written"
chmod 755 "$work"
chown -R 65534:65534 "$work/home" "$work/run" "$work/xdg"
touch "$work/display" && chown 65534:65534 "$work/display"

# The session: sway with waybar, then the program once waybar's watcher is on the bus; the
# screenshots are searched for the program's picture in the bar.
cat >"$work/session.sh" <<'EOF'
#!/bin/bash
set -u
work=$1 vesmo=$2 here=$3
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait' EXIT
until_true() {  # until_true SECONDS COMMAND...
    local end=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do ((SECONDS < end)) || return 1; sleep 0.2; done
}
sway -c "$work/home/sway.conf" >"$work/home/sway.log" 2>&1 &
pids+=($!)
until_true 20 sh -c 'ls "$0"/xdg/wayland-* && test -s "$0/display"' "$work" || { echo "no sway"; exit 1; }
export WAYLAND_DISPLAY=$(basename "$(ls "$work"/xdg/wayland-? | head -n 1)")
watcher() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true
}
until_true 30 watcher || { echo "waybar's tray did not come up"; exit 1; }
(cd "$work/run" && DISPLAY=$(cat "$work/display") QT_QPA_PLATFORM=xcb exec "$vesmo") \
    >"$work/home/vesmo.log" 2>&1 &
pids+=($!)
found() {
    grim "$work/home/shot.png" && convert "$work/home/shot.png" -depth 8 "$work/home/shot.ppm" &&
        /usr/bin/python3 "$here/find_picture.py" "$work/home/shot.ppm" "$work/program16.png" 0 0 1024 40 \
            >"$work/home/found"
}
until_true 30 found || { echo "not pixel for pixel: $(cat "$work/home/found")"; exit 1; }
echo "at $(cat "$work/home/found")"
EOF
chmod 755 "$work/session.sh"
out=$(as_nobody env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    timeout 120 dbus-run-session -- "$work/session.sh" "$work" "$VESMO" "$HERE" 2>/dev/null | tail -n 1)
[[ $out == at* ]] || fail "waybar does not show the program's 16 px picture pixel for pixel: $out"
echo "PASS: waybar's 22 px tray shows the program's picture pixel for pixel $out"
echo PASS
