# Sourced: start_virtual_display DIR starts Xvfb, openbox and tint2 (an XEmbed tray host) with
# their state under DIR and waits until each is ready; stop_virtual_display ends them, and so does
# the exit. start_x_server and start_window_manager start the first two alone.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/script_prelude.sh"
VD_PIDS=()

start_x_server() {  # start_x_server DIR: Xvfb on a display it chooses, exported as DISPLAY
  local dir=$1
  at_exit stop_virtual_display
  # The server takes a free display number itself and writes it once it listens: a number chosen
  # beforehand may be taken by another session in between.
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  VD_PIDS+=($!)
  wait_until 20 test -s "$dir/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$dir/display")
  wait_until 20 xdpyinfo || { echo "Xvfb did not start" >&2; return 1; }
}

window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# Under a loaded machine openbox has been seen to give up at its first start: up to three tries.
start_window_manager() {  # start_window_manager DIR
  local attempt pid
  for attempt in 1 2 3; do
    openbox --sm-disable >"$1/openbox.log" 2>&1 &
    pid=$!
    if wait_until 20 window_manager_up; then
      VD_PIDS+=("$pid")
      return 0
    fi
    echo "openbox attempt $attempt: $(tail -n 3 "$1/openbox.log" | tr '\n' ' ')"
    end_process "$pid"
  done
  return 1
}

start_virtual_display() {
  local dir=$1
  export XDG_RUNTIME_DIR=$dir/xdg
  mkdir -p "$XDG_RUNTIME_DIR" "$dir/home"
  chmod 700 "$XDG_RUNTIME_DIR"
  start_x_server "$dir" || return 1
  start_window_manager "$dir"
  HOME=$dir/home tint2 >"$dir/tint2.log" 2>&1 &
  VD_PIDS+=($!)
  wait_until 20 sh -c 'xdpyinfo >/dev/null && xprop -root -len 0 >/dev/null && xwininfo -root -tree | grep -q tint2'
}

stop_virtual_display() {
  end_processes "${VD_PIDS[@]}"
  VD_PIDS=()
}
