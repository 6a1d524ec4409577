#!/usr/bin/env bash
# The built program under sway (headless, through XWayland), which tiles the window to the whole
# output and refuses the width equal width asks for: the whole tile is painted, nothing black.
# sway runs as an unprivileged user in a private mount namespace with an X socket folder of its
# own, so its XWayland display is the only one it sees.
# Usage: desktop_sway_test.sh PROGRAM
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

program=$(realpath "${1:?program}")
require_commands sway grim xdotool convert unshare setpriv
require_root "a private mount namespace and an unprivileged sway"

make_scratch desktop-sway Files
# The unprivileged user must reach the program and its module; a checkout below a private folder
# cannot be run from.
setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$program" ||
  skip "the program is not reachable by an unprivileged user"
chmod 755 "$work"
mkdir -p "$work/xdg" "$work/run"
chmod 700 "$work/xdg"
printf 'xwayland enable\noutput HEADLESS-1 resolution 1024x768\n' >"$work/conf"
# Nothing is drawn black: the sent series and the rate text get colours of their own.
printf '%b' '[vesmo]\r\ncolor1=255\r\ncolor4=255\r\n[form]\r\nTop=100\r\nLeft=100\r\nWidth=250\r\nHeight=150\r\n[font]\r\nColor=16711680\r\n' \
  >"$work/run/vesmo0.ini"
chown -R 65534:65534 "$work"

# Inside the namespace: sway, then the program on its XWayland display, then a screenshot of the
# output once the program's window is tiled and laid out, checked a few times.
cat >"$work/inner.sh" <<'EOF'
#!/usr/bin/env bash
set -u
work=$1 program=$2
source "$3"
sway -c "$work/conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
xwayland_up() { compgen -G '/tmp/.X11-unix/X*' >/dev/null && compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" >/dev/null; }
wait_until 20 xwayland_up || { echo "sway or XWayland did not come up"; kill "$sway_pid"; exit 1; }
export DISPLAY=:$(ls /tmp/.X11-unix | sed -n 's/^X//p' | head -1)
lock=$(compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" | head -1)
export WAYLAND_DISPLAY=$(basename "${lock%.lock}")
(cd "$work/run" && QT_QPA_PLATFORM=xcb exec "$program") >"$work/vesmo.log" 2>&1 &
vesmo_pid=$!
shown() { [[ -n $(xdotool search --all --pid "$vesmo_pid" --name '^Vesmo$' 2>/dev/null) ]]; }
black_pixels() {
  grim "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -fill white +opaque '#000000' -format '%[fx:round((1-mean)*w*h)]' info:
}
no_black() { [[ $(black_pixels) == 0 ]]; }
status=1
if wait_until 20 shown; then
  # Tiled at once; the equal width the program then asks for is refused.
  if wait_until 10 no_black; then status=0; else echo "black pixels: $(black_pixels)"; fi
else
  echo "no window"
fi
kill "$vesmo_pid" "$sway_pid" 2>/dev/null
wait
exit $status
EOF
chmod 755 "$work/inner.sh"

inner() {
  unshare -m --propagation private \
    sh -c 'mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"' sh \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/xdg" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    bash "$work/inner.sh" "$work" "$program" "$vesmo_root/tests/support/script_prelude.sh"
}
check "sway: the tiled window is painted whole" "$(tail -n 1 "$work/sway.log" 2>/dev/null)" inner

echo "desktop sway: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
