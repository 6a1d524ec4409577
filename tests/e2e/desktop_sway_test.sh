#!/usr/bin/env bash
# The built program under sway (headless, through XWayland) with waybar as the tray host. sway
# tiles the window to the output and refuses the sizes the program asks for: the whole tile is laid
# out and painted, also after each title bar switch, which keeps the tile. トレイに格納 hides the
# window; while it is in the tray the item's D-Bus menu, read as a host reads it, starts with
# ウィンドウを表示, which maps the window again; in the tray at the end, minimized=1 is saved. A start
# without a title bar is laid out for the tile too.
# sway runs as an unprivileged user in a private mount namespace with an X socket folder of its
# own, so its XWayland display is the only one it sees, and with a session bus of its own.
# Usage: desktop_sway_test.sh PROGRAM PIXELS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${VESMO_SWAY_SESSION:-} ]]; then
  source "$here/e2e_lib.sh"
  program=$(realpath "${1:?program}")
  pixels=$(realpath "${2:?pixels}")
  require_commands sway waybar grim xdotool xwininfo xprop convert gdbus dbus-run-session unshare setpriv
  require_root "a private mount namespace and an unprivileged sway"
  /usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed"
  # The unprivileged user must reach the program, its module and the tests' helpers; a checkout
  # below a private folder cannot be run from.
  setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$program" -a -x "$pixels" \
    -a -r "$here/../tray/tray_item_client.py" ||
    skip "the build is out of an unprivileged user's reach"
  make_scratch desktop-sway Files
  chmod 755 "$work"
  mkdir -p "$work/xdg" "$work/run" "$work/home/.config/waybar"
  chmod 700 "$work/xdg"
  printf 'xwayland enable\noutput HEADLESS-1 resolution 1024x768\nbar {\n  swaybar_command waybar\n}\n' \
    >"$work/conf"
  echo '{ "modules-right": ["tray"] }' >"$work/home/.config/waybar/config"
  chown -R 65534:65534 "$work"
  timeout 200 unshare -m --propagation private \
    sh -c 'mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"' sh \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" XDG_DATA_HOME="$work/data" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman VESMO_SWAY_SESSION=1 \
    dbus-run-session -- "$here/desktop_sway_test.sh" "$program" "$pixels" "$work"
  exit $?
fi

# ---- Inside the namespace, as the unprivileged user, on the session's own bus ----
program=$1 pixels=$2 work=$3
source "$here/e2e_lib.sh"

sway -c "$work/conf" >"$work/sway.log" 2>&1 &
started $!
xwayland_up() { compgen -G '/tmp/.X11-unix/X*' >/dev/null && compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" >/dev/null; }
watcher_owned() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true; }
if ! wait_until 30 xwayland_up || ! wait_until 30 watcher_owned; then
  echo "FAIL: sway, XWayland or waybar's tray did not come up"
  tail -n 20 "$work/sway.log"
  exit 1
fi
DISPLAY=:$(ls /tmp/.X11-unix | sed -n 's/^X//p' | head -1)
lock=$(compgen -G "$XDG_RUNTIME_DIR/wayland-*.lock" | head -1)
WAYLAND_DISPLAY=$(basename "${lock%.lock}")
export DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb

run=$work/run
ini=$run/vesmo0.ini
# Nothing is drawn black: the sent series and the rate text get colours of their own.
printf '%b' '[vesmo]\r\ncolor1=255\r\ncolor4=255\r\n[form]\r\nTop=100\r\nLeft=100\r\nWidth=250\r\nHeight=150\r\nminimized=0\r\n[font]\r\nColor=16711680\r\n' \
  >"$ini"
start_program_in_run
check "the window is mapped on XWayland" "no viewable main window" wait_until 30 find_main
((E2E_FAILURES == 0)) || exit 1

# Laid out for the size it has on the screen and painted whole: no black pixel, and the rate
# text's band (the form's colour, as at the bottom left corner) only along the bottom, across the
# whole width. A layout for a size the window does not have leaves the band elsewhere.
shot=$work/shot.ppm
laid_out_whole() {
  local x y w h band bx by bw bh
  read -r x y w h < <(client_geometry "$main") || return 1
  grim "$work/shot.png" 2>/dev/null && convert "$work/shot.png" -depth 8 "$shot" || return 1
  [[ -z $("$pixels" "$shot" bbox "$x" "$y" "$w" "$h" 000000) ]] || return 1
  band=$("$pixels" "$shot" at "$x" $((y + h - 1))) || return 1
  read -r bx by bw bh < <("$pixels" "$shot" bbox "$x" "$y" "$w" "$h" "$band") || return 1
  ((bx == x && bw == w && by + bh == y + h && bh < 30))
}
layout_seen() {
  local x y w h
  read -r x y w h < <(client_geometry "$main")
  echo "client $x $y ${w}x$h, black: $("$pixels" "$shot" bbox "$x" "$y" "$w" "$h" 000000)," \
    "band: $("$pixels" "$shot" bbox "$x" "$y" "$w" "$h" "$("$pixels" "$shot" at "$x" $((y + h - 1)))")"
}
check_layout() {  # check_layout NAME SECONDS: what was seen last goes with a failure
  if wait_until "$2" tile_is && wait_until "$2" laid_out_whole; then pass "$1"; else fail "$1" "$(layout_seen)"; fi
}
tile=""
tile_is() { [[ -z $tile || $(client_geometry "$main") == "$tile" ]]; }
check_layout "sway: the tiled window is laid out and painted whole" 15
tile=$(client_geometry "$main")

# ---- The title bar switch keeps the tile, laid out and painted whole ----
# sway keeps drawing its own title bar over a tiled window that asks for none.
border() {  # the border sway gives the main window: normal (its title bar), pixel, none or csd
  swaymsg -s "$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*" | head -1)" -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("window") == int(sys.argv[1]):
        print(node["border"], "floating" if node["type"] == "floating_con" else "tiled")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$main"
}
for toggle in 1 2 3 4; do
  menu_command $(repeat $MENU_DISPLAY Down) Right $(repeat $DISPLAY_TITLE Down) Return
  wait_until 10 find_main
  echo "NOTE: title bar switch $toggle: $(xprop -id "$main" _MOTIF_WM_HINTS | sed 's/.*= //'); sway's border: $(border)"
  if ! wait_until 10 tile_is || ! wait_until 10 laid_out_whole; then
    fail "title bar switch $toggle keeps the tile $tile, laid out whole" "$(layout_seen)"
    break
  fi
done
((toggle == 4)) && tile_is && laid_out_whole && pass "four title bar switches keep the tile $tile, laid out whole"

# ---- トレイに格納, and ウィンドウを表示 from the D-Bus menu ----
client() { /usr/bin/python3 "$here/../tray/tray_item_client.py" "$@"; }
item=""
item_registered() {
  local i
  for i in $(client items); do
    [[ $(client pid "$i") == "$vesmo_pid" ]] && item=$i && return 0
  done
  return 1
}
check "the item is registered with waybar's watcher" "$(client items 2>&1)" wait_until 30 item_registered
hidden() { window_gone "$main" && process_running "$vesmo_pid"; }
labels() { client labels "$item"; }
first_label_is() { [[ $(labels | head -1) == "$1" ]]; }
no_show_item() { labels >"$work/labels" && ! grep -qx ウィンドウを表示 "$work/labels"; }
menu_command $(repeat $MENU_TRAY Down) Return
check "トレイに格納 from the window's menu hides the window" "still viewable" wait_until 15 hidden
check "in the tray, the D-Bus menu starts with ウィンドウを表示" "$(labels 2>&1 | head -3 | tr '\n' '|')" \
  wait_until 15 first_label_is ウィンドウを表示
client click "$item" ウィンドウを表示
check "ウィンドウを表示 maps the window again" "not viewable" wait_until 15 window_viewable "$main"
check_layout "back from the tray: the tile, laid out and painted whole" 10
check "with the window shown, the D-Bus menu has no ウィンドウを表示" "$(labels 2>&1 | head -3 | tr '\n' '|')" \
  wait_until 15 no_show_item

menu_command $(repeat $MENU_TRAY Down) Return
check "トレイに格納 again hides the window" "still viewable" wait_until 15 hidden
check "the program ends on SIGTERM" "still running" close_program
check "in the tray at the end: minimized=1 is saved" "minimized=$(stored minimized)" \
  test "$(stored minimized)" == 1
saved() { echo "Left=$(stored Left) Top=$(stored Top) Width=$(stored Width) Height=$(stored Height) title=$(stored title)"; }
echo "NOTE: saved after the title bar switches: $(saved)"

# ---- A start without a title bar: the stored size asked for is refused, the tile laid out ----
printf '%b' '[vesmo]\r\ncolor1=255\r\ncolor4=255\r\n[form]\r\nTop=100\r\nLeft=100\r\nWidth=250\r\nHeight=150\r\ntitle=0\r\n[font]\r\nColor=16711680\r\n' \
  >"$ini"
start_program_in_run
if wait_until 30 find_main; then
  check_layout "without a title bar from the start: the tile $tile, laid out and painted whole" 15
else
  fail "without a title bar from the start: the window is mapped" "no viewable main window"
fi
close_program
echo "NOTE: saved after a start without a title bar: $(saved)"

echo "desktop sway: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
