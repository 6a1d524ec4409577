# Sourced, after e2e_lib.sh, by the scripts that run the program under gnome-shell 43: headless, the
# program's window through XWayland, with the AppIndicator extension and the tests' own extension
# (tests/e2e/gnome_extension), which opens Eval and screenshots and drives a virtual pointer.
# gnome-shell runs as an unprivileged user in a private mount namespace, with session and system
# buses of its own, a private X socket folder and an empty /run/systemd, so it never waits for logind.
#
# A script calls gnome_session_enter "$@" at the top: outside, it checks what is needed (or skips),
# makes the scratch folder and runs the script again inside as `SCRIPT WORK ARGS...` with
# VESMO_GNOME_SESSION set; inside, gnome_session_start brings the shell up.

readonly gnome_appindicator=ubuntu-appindicators@ubuntu.com
readonly gnome_test_extension=vesmo-test@vesmo.invalid
gnome_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# gnome_session_enter NAME ARGS...: outside the namespace, runs "$0" inside and exits with its
# status; inside, returns. Every ARG that names a file must be in the unprivileged user's reach.
gnome_session_enter() {
  [[ -n ${VESMO_GNOME_SESSION:-} ]] && return 0
  local name=$1 arg
  shift
  require_commands gnome-shell Xwayland gsettings dbus-daemon gdbus xdotool xwininfo xprop unshare setpriv convert
  [[ -d /usr/share/gnome-shell/extensions/$gnome_appindicator ]] || skip "the AppIndicator extension is not installed"
  require_root "a private mount namespace and an unprivileged gnome-shell"
  /usr/bin/python3 -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed"
  for arg in "$@" "$gnome_here/gnome_shell_eval.py"; do
    [[ -e $arg ]] || continue
    setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$arg" ||
      skip "the build is out of an unprivileged user's reach"
  done
  make_scratch "$name" "the $name test's folder"
  chmod 755 "$work"
  mkdir -p "$work/xdg" "$work/home" "$work/run" "$work/data/gnome-shell/extensions"
  cp -r "$gnome_here/gnome_extension" "$work/data/gnome-shell/extensions/$gnome_test_extension"
  chmod 700 "$work/xdg"
  chown -R 65534:65534 "$work"
  # The X socket folder and /run/systemd are the namespace's own: XWayland's displays are the only
  # ones the session sees, and with no logind socket mutter runs without a seat.
  timeout 300 unshare -m --propagation private sh -c '
    mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix &&
    mount -t tmpfs tmpfs /run/systemd && exec "$@"' sh \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg" VESMO_GNOME_SESSION=1 \
    XDG_DATA_HOME="$work/data" GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$work/home/.config" \
    "$0" "$work" "$@"
  exit $?
}

# ---- Inside the namespace, as the unprivileged user ----

gnome_bus_pids=()  # the buses fork away from this shell: their ids are kept to end them
gnome_stop_buses() { ((${#gnome_bus_pids[@]} == 0)) || kill "${gnome_bus_pids[@]}" 2>/dev/null; true; }
gnome_start_bus() {  # gnome_start_bus FILE: a bus at $work/FILE
  local reply
  reply=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 \
    --address="unix:path=$work/$1") || return 1
  gnome_bus_pids+=("$(sed -n 2p <<<"$reply")")
}

# gnome-shell may crash as it is ended and leave XWayland's lock files in the shared /tmp.
gnome_remove_display_locks() {
  local socket lock
  for socket in /tmp/.X11-unix/X*; do
    lock=/tmp/.X${socket##*/X}-lock
    [[ -O $lock && $(tr -d ' \n' <"$lock") == "$gnome_shell_pid" ]] && rm -f "$lock"
  done
  true
}

# What the shell said of its extensions and of items, for a failed run.
gnome_shell_log_on_failure() {
  ((E2E_FAILURES == 0)) && return 0
  echo "---- gnome-shell's log, its errors and its extensions' lines ----"
  grep -a -E 'JS ERROR|JS WARNING|[Aa]pp[Ii]ndicator|Vesmo|vesmo|Segmentation|CRITICAL' "$work/shell.log" | tail -n 40
}

shell_eval() { /usr/bin/python3 "$gnome_here/gnome_shell_eval.py" "$1"; }
# shell_screenshot FILE.ppm: the whole screen as the compositor shows it, 8-bit samples.
shell_screenshot() {
  /usr/bin/python3 "$gnome_here/gnome_shell_eval.py" --shot "$work/shot.png" >/dev/null &&
    convert "$work/shot.png" -depth 8 "ppm:$1"
}

gnome_watcher_owned() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true
}
gnome_xwayland_up() {
  compgen -G '/tmp/.X11-unix/X*' >/dev/null && compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null
}
gnome_tools_up() { [[ $(shell_eval 't.desktopShown()') == true ]]; }
gnome_shell_up() {
  process_running "$gnome_shell_pid" && gnome_xwayland_up && gnome_watcher_owned && gnome_tools_up
}
gnome_wm_name() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
  [[ -n $id ]] && xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = //p'
}
gnome_wm_is_shell() { [[ $(gnome_wm_name) == '"GNOME Shell"' ]]; }

# Buses, gnome-shell with both extensions on a 1280 x 720 virtual monitor, and DISPLAY and
# XAUTHORITY for XWayland. Returns 1, with the shell's last words, when the shell does not come up.
gnome_session_start() {
  ulimit -c 0  # gnome-shell may crash as it is ended: no core file
  at_exit gnome_stop_buses
  gnome_start_bus session.bus && gnome_start_bus system.bus || { echo "FAIL: no buses"; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session.bus
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system.bus
  gsettings set org.gnome.shell disable-user-extensions false
  gsettings set org.gnome.shell enabled-extensions "['$gnome_appindicator', '$gnome_test_extension']"
  gnome-shell --headless --wayland --wayland-display=vesmo-gnome --virtual-monitor 1280x720 \
    >"$work/shell.log" 2>&1 &
  gnome_shell_pid=$!
  started "$gnome_shell_pid"
  at_exit gnome_remove_display_locks
  at_exit gnome_shell_log_on_failure
  if ! wait_until 90 gnome_shell_up; then
    echo "FAIL: gnome-shell with its extensions did not come up"
    tail -n 20 "$work/shell.log"
    return 1
  fi
  # mutter's XWayland listens on two displays of the private socket folder: either serves.
  XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1)
  DISPLAY=:$(ls /tmp/.X11-unix | sed -n 's/^X//p' | sort -n | head -1)
  export XAUTHORITY DISPLAY
  wait_until 30 gnome_wm_is_shell || { echo "FAIL: XWayland's window manager is $(gnome_wm_name)"; return 1; }
}
