# Sourced: start_virtual_display DIR starts Xvfb, openbox and tint2 (an XEmbed tray host) with
# their state under DIR and waits until each is ready; stop_virtual_display ends them.
VD_PIDS=()

_vd_wait() {  # _vd_wait SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    (( SECONDS < deadline )) || return 1
    sleep 0.1
  done
}

start_virtual_display() {
  local dir=$1
  export XDG_RUNTIME_DIR=$dir/xdg
  mkdir -p "$XDG_RUNTIME_DIR" "$dir/home"; chmod 700 "$XDG_RUNTIME_DIR"
  # The server takes a free display number itself and writes it once it listens: a number chosen
  # beforehand may be taken by another session in between.
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  VD_PIDS+=($!)
  _vd_wait 20 test -s "$dir/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$dir/display")
  _vd_wait 20 xdpyinfo || { echo "Xvfb did not start" >&2; return 1; }
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  VD_PIDS+=($!)
  _vd_wait 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  HOME=$dir/home tint2 >"$dir/tint2.log" 2>&1 &
  VD_PIDS+=($!)
  _vd_wait 20 sh -c 'xdpyinfo >/dev/null && xprop -root -len 0 >/dev/null && xwininfo -root -tree | grep -q tint2'
}

stop_virtual_display() {
  local pid
  for pid in "${VD_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${VD_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  VD_PIDS=()
}
