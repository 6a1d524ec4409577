# Sourced by the real-display scripts (with the prelude and the virtual display): results, window
# geometry, screenshots, and the two network namespaces joined by a veth pair that carry known traffic.

source "$(dirname "${BASH_SOURCE[0]}")/../support/script_prelude.sh"
source "$vesmo_root/scripts/virtual_display.sh"

E2E_FAILURES=0
E2E_PASSES=0

pass() {
  E2E_PASSES=$((E2E_PASSES + 1))
  echo "PASS: $1"
}

fail() {
  E2E_FAILURES=$((E2E_FAILURES + 1))
  echo "FAIL: $1${2:+ ($2)}"
}

check() {  # check NAME DETAIL COMMAND...: PASS when the command succeeds
  local name=$1 detail=$2
  shift 2
  if "$@"; then pass "$name"; else fail "$name" "$detail"; fi
}

# ---- Windows ----

# xwininfo without a window waits for a click on one: every helper refuses an empty id.
window_viewable() { [[ -n $1 ]] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
window_gone() { ! window_viewable "$1"; }

# "X Y W H" of a window's client area on the screen.
client_geometry() {
  [[ -n $1 ]] || return 1
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2}
    END {if (w == "") exit 1; print x, y, w, h}'
}

# "L R T B" of the frame the window manager puts around a window (0 0 0 0 without one).
frame_extents() {
  local e
  e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  echo "${e:-0 0 0 0}"
}

# "X Y W H" of a window's outer frame.
outer_geometry() {
  local x y w h l r t b
  read -r x y w h < <(client_geometry "$1") || return 1
  read -r l r t b < <(frame_extents "$1")
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

window_has_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$2"; }

# Viewable windows of a process whose title matches an extended regular expression.
windows_of() {  # windows_of PID TITLE_REGEX
  local w
  for w in $(xdotool search --all --pid "$1" --name "$2" 2>/dev/null); do
    window_viewable "$w" && echo "$w"
  done
}

# Whether a process maps memory it shares for writing: Qt's shared image with the X server (the
# program maps no other; font caches are mapped read-only).
shared_image_mapped() { awk '$2 ~ /^rw.s/ {found = 1} END {exit !found}' "/proc/$1/maps"; }

override_redirect() { [[ -n $1 ]] && xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }

# The main window: titled "Vesmo", of the normal window type alone, managed by the window manager (the
# context menu carries the same title but bypasses the window manager; a message box carries it too
# but is a dialog first).
main_window_of() {
  local w type
  for w in $(xdotool search --all --pid "$1" --name '^Vesmo$' 2>/dev/null); do
    override_redirect "$w" && continue
    type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null)
    [[ $type == *_NET_WM_WINDOW_TYPE_NORMAL* && $type != *_NET_WM_WINDOW_TYPE_DIALOG* ]] && echo "$w" && return 0
  done
  return 1
}

# A viewable window of the process that bypasses the window manager and is taller than a tooltip's
# one line: an open menu (the window's hint shows as a tooltip, which also bypasses it).
popup_open_of() {
  local w _x _y _w h
  for w in $(xdotool search --all --pid "$1" --name '.*' 2>/dev/null); do
    window_viewable "$w" && override_redirect "$w" || continue
    read -r _x _y _w h < <(client_geometry "$w") && ((h >= 60)) && return 0
  done
  return 1
}

# Viewable message boxes and dialogs of a process.
dialogs_of() {
  local w
  for w in $(xdotool search --all --pid "$1" --name '.' 2>/dev/null); do
    window_viewable "$w" || continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$w"
  done
}

# ---- The program under test: its process in $vesmo_pid, its main window in $main ----

# Top-level items of the context menu for Down presses from no selection (the separator is skipped).
readonly MENU_RATE=5 MENU_INTERVAL=6 MENU_DISPLAY=8 MENU_INFO=10 MENU_TRAY=12 MENU_EXIT=13
readonly DISPLAY_TITLE=7  # タイトルを表示 within 表示
# Seconds a menu may take to appear (more under valgrind).
E2E_MENU_WAIT=${E2E_MENU_WAIT:-3}

# The program in the folder $run, its process in $vesmo_pid, its output added to $work/vesmo.log.
start_program_in_run() {  # start_program_in_run [ARGS]
  (cd "$run" && exec "$program" "$@") >>"$work/vesmo.log" 2>&1 &
  vesmo_pid=$!
  started "$vesmo_pid"
}

# Ends the program as a session's end does (it closes as the exit command does) and waits.
close_program() {
  kill -TERM "$vesmo_pid" 2>/dev/null
  wait_until 10 process_ended "$vesmo_pid" || { echo "the program did not end"; return 1; }
  vesmo_pid=""
}

find_main() { main=$(main_window_of "$vesmo_pid") && window_viewable "$main"; }

repeat() {  # repeat N KEY: the key N times
  local i
  for ((i = 0; i < $1; i++)); do printf '%s ' "$2"; done
}

popup_menu_open() { popup_open_of "$vesmo_pid"; }

popup_menu_closed() { ! popup_menu_open; }

# Right click on the graph, wait for the menu, then type the keys (Down/Right/Return).
window_active() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q "$(printf '0x%x' "$1")\$"; }

# Presses a key in a window once it has the focus. Never with `key --window`: that sends the release
# after the press has closed the window, xdotool then dies on the bad window and leaves the modifiers
# it had cleared held, so the next menu's keys go astray.
press_in() {  # press_in WINDOW KEY
  window_active "$1" || { xdotool windowactivate "$1" 2>/dev/null; wait_until 5 window_active "$1"; } || return 1
  xdotool key "$2"
}

menu_command() {
  local x y w h
  # The keys go where the keyboard focus is: the menu takes them only when the program has it, which a
  # window the user has not touched yet need not have.
  window_active "$main" || { xdotool windowactivate "$main" 2>/dev/null; wait_until 5 window_active "$main"; }
  read -r x y w h < <(client_geometry "$main") || return 1
  xdotool mousemove $((x + 10)) $((y + 10)) click 3
  wait_until "$E2E_MENU_WAIT" popup_menu_open || return 1
  # shellcheck disable=SC2046
  xdotool key --delay 80 $(echo "$@")
  wait_until "$E2E_MENU_WAIT" popup_menu_closed
}

# ---- Checks every window manager's test makes of the main window ----
# A test sets $ini and may redefine window_outer (the outer bounds as its window manager shows
# them), has_frame and titled_frame_shown where its window manager reports the frame its own way.

stored() {  # stored KEY: its value in $ini
  grep -a -E "^$1=" "$ini" | head -1 | cut -d= -f2 | tr -d '\r'
}
window_outer() { outer_geometry "$main"; }
outer_is() { [[ $(window_outer) == "$1" ]]; }
has_frame() { [[ $(frame_extents "$main") != "0 0 0 0" ]]; }
titled_frame_shown() { has_frame; }

# With the window up: four title bar switches keep the outer bounds, and the file keeps the size.
check_title_switch_keeps_outer() {
  local before toggle bw bh
  before=$(window_outer)
  for toggle in 1 2 3 4; do
    menu_command $(repeat $MENU_DISPLAY Down) Right $(repeat $DISPLAY_TITLE Down) Return
    if ((toggle % 2)); then framed() { ! has_frame; }; else framed() { titled_frame_shown; }; fi
    wait_until 10 find_main && wait_until 10 framed
    wait_until 5 outer_is "$before" ||
      { fail "title bar switch $toggle keeps the outer bounds" "now $(window_outer), was $before"; break; }
  done
  ((toggle == 4)) && outer_is "$before" && pass "four title bar switches keep the outer bounds $before"
  close_program
  read -r _ _ bw bh <<<"$before"
  check "the file keeps the size" "$(stored Width)x$(stored Height), was ${bw}x${bh}" \
    test "$(stored Width)x$(stored Height)" == "${bw}x${bh}"
}

# A stored size of 0 gives a window of the least size, and the least size is what is written.
check_least_size_start() {
  printf '%b' '[form]\r\nTop=100\r\nLeft=100\r\nWidth=0\r\nHeight=0\r\ntitle=0\r\n' >"$ini"
  start_program_in_run
  least() { local _x _y w h; read -r _x _y w h < <(client_geometry "$main") && ((w >= 40 && h >= 12)); }
  if wait_until 30 find_main; then
    check "Width=0, Height=0: the window has the least size" "client $(client_geometry "$main")" wait_until 10 least
  else
    fail "Width=0, Height=0: the window appears" "no main window"
  fi
  close_program
  check "Width=0, Height=0: the least size is written" "Width=$(stored Width) Height=$(stored Height)" \
    test "$(stored Width)" -ge 40 -a "$(stored Height)" -ge 12
}

# Starts the virtual display of scripts/virtual_display.sh and makes sure that the window manager and the
# tray host really came up (each of the three processes still runs and the window manager announced
# itself); tries a second time before giving up.
start_display_checked() {
  local attempt p ok
  for attempt in 1 2; do
    if start_virtual_display "$1"; then
      sleep 0.5  # tint2 takes the tray selection right after its panel appears
      ok=1
      for p in "${VD_PIDS[@]}"; do process_running "$p" || ok=0; done
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || ok=0
      ((ok)) && return 0
    fi
    echo "display: attempt $attempt failed: $(tail -n 2 "$1"/openbox.log "$1"/tint2.log 2>/dev/null | tr '\n' ' ')"
    stop_virtual_display
  done
  return 1
}

screenshot() {  # screenshot FILE.ppm: the whole screen with 8-bit samples
  import -window root -depth 8 "$1"
}

# ---- Known traffic ----

# Two network namespaces without names, each held by a process of this script: the kernel removes
# them when their holders end, which the holders do with the script however it ends (killed too),
# so a run leaves none behind.
NS_A=""      # a file that opens namespace A (for `ip link ... netns`)
NS_B=""
IN_NS_A=()   # a command prefix that runs a program inside A, under the same process id
IN_NS_B=()

# The prefix for a program inside the namespace file $1: as `ip netns exec` does, a private mount
# namespace with /sys mounted afresh, so /sys shows the namespace's own links.
namespace_prefix() {
  # shellcheck disable=SC2016  # "$@" is the inner shell's
  printf '%s\0' nsenter "--net=$1" unshare --mount --propagation=private \
    sh -c 'mount -t sysfs sysfs /sys && exec "$@"' sh
}

holds_own_namespace() {  # holds_own_namespace PID: its network namespace is no longer ours
  local theirs ours
  theirs=$(readlink "/proc/$1/ns/net") && ours=$(readlink /proc/$$/ns/net) && [[ $theirs != "$ours" ]]
}

hold_namespace() {  # hold_namespace VAR: starts a holder in a new namespace; its file in VAR
  # PR_SET_PDEATHSIG: the holder is killed when this shell ends, even by SIGKILL.
  setpriv --pdeathsig KILL unshare --net sleep infinity &
  local holder=$!
  started "$holder"
  wait_until 5 holds_own_namespace "$holder" || return 1
  printf -v "$1" %s "/proc/$holder/ns/net"
}

# A has veth-a 10.199.0.1, B has veth-b 10.199.0.2, joined by a veth pair. IPv6 is off before the
# link exists and the neighbours are permanent, so the counters carry only our datagrams.
make_namespaces() {
  hold_namespace NS_A && hold_namespace NS_B || return 1
  mapfile -d '' IN_NS_A < <(namespace_prefix "$NS_A")
  mapfile -d '' IN_NS_B < <(namespace_prefix "$NS_B")
  local ipv6_off=(sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1)
  "${IN_NS_A[@]}" "${ipv6_off[@]}" && "${IN_NS_B[@]}" "${ipv6_off[@]}" || return 1
  "${IN_NS_A[@]}" ip link add veth-a address 02:56:45:53:00:0a type veth peer name veth-b \
    address 02:56:45:53:00:0b netns "$NS_B" || return 1
  "${IN_NS_A[@]}" ip addr add 10.199.0.1/24 dev veth-a
  "${IN_NS_B[@]}" ip addr add 10.199.0.2/24 dev veth-b
  "${IN_NS_A[@]}" ip link set veth-a up && "${IN_NS_B[@]}" ip link set veth-b up || return 1
  "${IN_NS_A[@]}" ip neigh replace 10.199.0.2 lladdr 02:56:45:53:00:0b dev veth-a nud permanent &&
    "${IN_NS_B[@]}" ip neigh replace 10.199.0.1 lladdr 02:56:45:53:00:0a dev veth-b nud permanent
}
