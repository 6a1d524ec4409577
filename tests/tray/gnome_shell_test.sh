#!/usr/bin/env bash
# The program under gnome-shell 43 (headless, its window through XWayland) with the AppIndicator
# extension, whose watcher and host take the program's StatusNotifier item: the item is registered;
# トレイに格納, from the window's menu and from the D-Bus menu, hides the window, and at the end
# minimized=1 is saved; while the window is in the tray the item's D-Bus menu, read as the extension
# reads it, starts with ウィンドウを表示, and choosing it maps the window again. gnome-shell runs as an unprivileged user in a private mount namespace, with session
# and system buses of its own and an empty /run/systemd, so it never waits for logind.
# Usage: gnome_shell_test.sh PROGRAM. Exit 77 (skipped) without gnome-shell or the extension.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
readonly extension=ubuntu-appindicators@ubuntu.com

if [[ -z ${VESMO_GNOME_SESSION:-} ]]; then
  source "$here/../e2e/e2e_lib.sh"
  program=$(realpath "${1:?program}")
  require_commands gnome-shell Xwayland gsettings dbus-daemon gdbus xdotool xwininfo xprop unshare setpriv
  [[ -d /usr/share/gnome-shell/extensions/$extension ]] || skip "the AppIndicator extension is not installed"
  require_root "a private mount namespace and an unprivileged gnome-shell"
  /usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed"
  setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$program" -a -r "$here/tray_item_client.py" ||
    skip "the build is out of an unprivileged user's reach"
  make_scratch gnome-shell "the gnome-shell test's folder"
  chmod 755 "$work"
  mkdir -p "$work/xdg" "$work/home" "$work/run"
  chmod 700 "$work/xdg"
  chown -R 65534:65534 "$work"
  # The X socket folder and /run/systemd are the namespace's own: XWayland's displays are the only
  # ones the session sees, and with no logind socket mutter runs without a seat.
  timeout 200 unshare -m --propagation private sh -c '
    mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix &&
    mount -t tmpfs tmpfs /run/systemd && exec "$@"' sh \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" VESMO_GNOME_SESSION=1 \
    XDG_DATA_HOME="$work/data" GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$work/home/.config" \
    "$here/gnome_shell_test.sh" "$program" "$work"
  exit $?
fi

# ---- Inside the namespace, as the unprivileged user ----
program=$1 work=$2
source "$here/../e2e/e2e_lib.sh"
ulimit -c 0  # gnome-shell may crash as it is ended: no core file

# The buses fork away from this shell: their ids are kept to end them at the exit.
bus_pids=()
stop_buses() { ((${#bus_pids[@]} == 0)) || kill "${bus_pids[@]}" 2>/dev/null; true; }
at_exit stop_buses
start_bus() {  # start_bus FILE: a bus at $work/FILE
  local reply
  reply=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    --address="unix:path=$work/$1") || return 1
  bus_pids+=("$(sed -n 2p <<<"$reply")")
}
start_bus session.bus && start_bus system.bus || { echo "FAIL: no buses"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session.bus
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system.bus
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS

gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['$extension']"
gnome-shell --headless --wayland --wayland-display=vesmo-gnome --virtual-monitor 1280x720 \
  >"$work/shell.log" 2>&1 &
shell_pid=$!
started "$shell_pid"
# gnome-shell may crash as it is ended and leave XWayland's lock files in the shared /tmp.
remove_display_locks() {
  local socket lock
  for socket in /tmp/.X11-unix/X*; do
    lock=/tmp/.X${socket##*/X}-lock
    [[ -O $lock && $(tr -d ' \n' <"$lock") == "$shell_pid" ]] && rm -f "$lock"
  done
  true
}
at_exit remove_display_locks

client() { /usr/bin/python3 "$here/tray_item_client.py" "$@"; }
watcher_owned() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true; }
xwayland_up() { compgen -G '/tmp/.X11-unix/X*' >/dev/null && compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null; }
shell_up() { process_running "$shell_pid" && xwayland_up && watcher_owned; }
if ! wait_until 90 shell_up; then
  echo "FAIL: gnome-shell with the AppIndicator extension did not come up"
  tail -n 20 "$work/shell.log"
  exit 1
fi
# mutter's XWayland listens on two displays of the private socket folder: either serves.
XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1)
DISPLAY=:$(ls /tmp/.X11-unix | sed -n 's/^X//p' | sort -n | head -1)
export XAUTHORITY DISPLAY
wm_name() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [[ -n $id ]] && xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = //p'
}
wm_is_shell() { [[ $(wm_name) == '"GNOME Shell"' ]]; }
check "XWayland's window manager is gnome-shell" "$(wm_name)" wait_until 30 wm_is_shell

run=$work/run
ini=$run/vesmo0.ini
printf '%b' '[vesmo]\r\ninterval=5\r\ninterval2=500\r\n[form]\r\nTop=100\r\nLeft=100\r\nminimized=0\r\n' >"$ini"
vesmo_pid=""
export QT_QPA_PLATFORM=xcb
stored() { grep -a -E "^$1=" "$ini" | head -1 | cut -d= -f2 | tr -d '\r'; }

start_program_in_run
check "the window is mapped on XWayland" "no viewable main window" wait_until 30 find_main
((E2E_FAILURES == 0)) || exit 1

item=""
item_registered() {
  local i
  for i in $(client items); do
    [[ $(client pid "$i") == "$vesmo_pid" ]] && item=$i && return 0
  done
  return 1
}
check "the item is registered with the extension's watcher" "$(client items 2>&1)" \
  wait_until 30 item_registered
((E2E_FAILURES == 0)) || exit 1

# The window's own menu, opened with a right click on XWayland.
E2E_MENU_WAIT=10
hidden() { window_gone "$main" && process_running "$vesmo_pid"; }
labels() { client labels "$item"; }
first_label_is() { [[ $(labels | head -1) == "$1" ]]; }
shown_again() { window_viewable "$main"; }
menu_command $(repeat $MENU_TRAY Down) Return
check "トレイに格納 from the window's menu hides the window" "still viewable" wait_until 15 hidden
check "in the tray, the D-Bus menu starts with ウィンドウを表示" "$(labels 2>&1 | head -3 | tr '\n' '|')" \
  wait_until 15 first_label_is ウィンドウを表示
client click "$item" ウィンドウを表示
check "ウィンドウを表示 from the D-Bus menu maps the window again" "not viewable" wait_until 15 shown_again
no_show_item() { labels >"$work/labels" && ! grep -qx ウィンドウを表示 "$work/labels"; }
check "with the window shown, the D-Bus menu has no ウィンドウを表示" "$(labels 2>&1 | head -3 | tr '\n' '|')" \
  wait_until 15 no_show_item

# The same command chosen from the D-Bus menu, as the extension sends it; the tray is what is saved.
client click "$item" トレイに格納
check "トレイに格納 from the D-Bus menu hides the window" "still viewable" wait_until 15 hidden
check "the program ends on SIGTERM" "still running" close_program
check "in the tray at the end: minimized=1 is saved" "minimized=$(stored minimized)" \
  test "$(stored minimized)" == 1

echo "gnome-shell: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
