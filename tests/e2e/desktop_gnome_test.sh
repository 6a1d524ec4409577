#!/usr/bin/env bash
# The program's main window under gnome-shell 43 (headless, the window through XWayland), handled
# with the shell's own pointer: the title bar switch keeps the outer bounds; a stored size of 0 still
# gives a window; the shell offers no maximise, and neither a maximise request nor a double click on
# the title bar leaves the window maximised; a drag of the frame's corner ends in equal width once
# the button is up, with every client pixel painted and the shown bounds saved.
# Usage: desktop_gnome_test.sh PROGRAM WM_STATE_REQUEST. Exit 77 (skipped) without gnome-shell.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
source "$here/gnome_session.sh"
if [[ -z ${VESMO_GNOME_SESSION:-} ]]; then
  gnome_session_enter desktop-gnome "$(realpath "${1:?program}")" "$(realpath "${2:?wm_state_request}")"
fi
work=$1 program=$2 wm_state_request=$3
gnome_session_start || exit 1

run=$work/run
ini=$run/vesmo0.ini
vesmo_pid=""
export QT_QPA_PLATFORM=xcb
E2E_MENU_WAIT=10
# mutter keeps the old _NET_FRAME_EXTENTS on a window that has dropped its decorations: a window
# that asks for none (Motif decorations 0) is taken at its client area.
undecorated() {
  local flags _functions decorations
  IFS=', ' read -r flags _functions decorations _ < <(xprop -id "$main" _MOTIF_WM_HINTS 2>/dev/null | sed 's/.*= *//')
  [[ -n ${decorations:-} ]] && (((flags & 2) && decorations == 0))
}
window_outer() { if undecorated; then client_geometry "$main"; else outer_geometry "$main"; fi; }
has_frame() { ! undecorated && [[ $(frame_extents "$main") != "0 0 0 0" ]]; }
start_framed() {  # start_framed DESCRIPTION: the program, until its window is mapped with a frame
  start_program_in_run
  wait_until 30 find_main && wait_until 10 has_frame && return 0
  fail "$1: the window appears framed" "no framed main window"
  close_program
  return 1
}
pointer() { shell_eval "$1" >/dev/null; }  # pointer SCRIPT: the shell's pointer, e.g. 't.press()'

# ---- The title bar switch keeps the outer bounds, off and on, again and again ----
printf '%b' '[form]\r\nTop=120\r\nLeft=200\r\nWidth=250\r\nHeight=150\r\nauto_width=0\r\n' >"$ini"
if start_framed "title bar switch"; then
  check "the first start shows the stored bounds" "outer $(outer_geometry "$main")" \
    wait_until 10 outer_is "200 120 250 150"
  check_title_switch_keeps_outer
fi

check_least_size_start

# ---- No maximise: neither a request nor a double click on the title bar leaves one ----
printf '%b' '[form]\r\nTop=150\r\nLeft=150\r\nWidth=240\r\nHeight=150\r\n' >"$ini"
if start_framed "maximise"; then
  allowed=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
  check "the shell offers no maximise" "$allowed" eval '[[ $allowed != *MAXIMIZE* ]]'
  wait_until 10 outer_is "150 150 240 150"
  normal=$(outer_geometry "$main")
  # Every change of the states is logged, so a maximise would be seen even if it were undone.
  xprop -spy -id "$main" _NET_WM_STATE >"$work/states" 2>/dev/null &
  started $!
  wait_until 5 test -s "$work/states"
  "$wm_state_request" "$main" add MAXIMIZED_VERT
  "$wm_state_request" "$main" add MAXIMIZED_VERT MAXIMIZED_HORZ
  read -r x y w _ <<<"$normal"
  read -r _ _ top _ < <(frame_extents "$main")
  title_x=$((x + w / 2)) title_y=$((y + top / 2))
  pointer "t.click($title_x, $title_y); t.click($title_x, $title_y)"
  # The shell takes the request and the clicks in order: once a drag of the title bar that follows
  # them has moved the window, they have all been handled.
  pointer "t.move($title_x, $title_y); t.press()"
  moved() {
    pointer "t.move($((title_x + 40 + RANDOM % 2)), $((title_y + 30)))"
    [[ $(outer_geometry "$main") == "$((x + 40)) "* || $(outer_geometry "$main") == "$((x + 41)) "* ]]
  }
  wait_until 10 moved
  pointer "t.release()"
  check "a drag of the title bar moves the window" "outer $(outer_geometry "$main"), was $normal" \
    eval '[[ $(outer_geometry "$main") != "$normal" ]]'
  check "neither the requests nor the double click maximised" "$(sort -u "$work/states" | tr '\n' ' ')" \
    eval '! grep -q MAXIMIZED "$work/states"'
  read -r _ _ nw nh <<<"$normal"
  check "the size stays ${nw}x$nh" "outer $(outer_geometry "$main")" \
    eval '[[ $(outer_geometry "$main") == *" $nw $nh" ]]'
  close_program
fi

# ---- A drag of the frame's corner ends in equal width, painted whole, saved as shown ----
# Black pixels in the client area, as the shell shows it: what neither the graph nor the text painted.
unpainted_pixels() {
  local x y w h
  read -r x y w h < <(client_geometry "$main") || return 1
  shell_screenshot "$work/shot.ppm" || return 1
  convert "$work/shot.ppm" -crop "${w}x${h}+${x}+${y}" txt:- 2>/dev/null |
    awk 'NR > 1 && / #000000 / {n++} END {print n + 0}'
}
# Nothing is drawn black: the sent series and the rate text get colours of their own.
printf '%b' '[vesmo]\r\ncolor1=255\r\ncolor4=255\r\n[form]\r\nTop=100\r\nLeft=100\r\nWidth=250\r\nHeight=150\r\n[font]\r\nColor=16711680\r\n' >"$ini"
if start_framed "drag"; then
  for dx in 37 13 61; do
    read -r x y w h < <(outer_geometry "$main")
    read -r _ _ cw _ < <(client_geometry "$main")
    # Just outside the frame's corner: the shell's resize border.
    pointer "t.move($((x + w + 2)), $((y + h + 2))); t.press()"
    following() {
      pointer "t.move($((x + w + 2 + dx + RANDOM % 2)), $((y + h + 7)))"
      local _x _y now _h
      read -r _x _y now _h < <(client_geometry "$main") && ((now >= cw + dx))
    }
    check "drag by $dx: the frame follows the pointer" "client $(client_geometry "$main")" \
      wait_until 10 following
    pointer "t.release()"
    equal_width() { local _x _y now _h; read -r _x _y now _h < <(client_geometry "$main") && ((now % 40 == 0)); }
    check "drag by $dx: equal width once the button is up" "client $(client_geometry "$main")" \
      wait_until 10 equal_width
    all_painted() { [[ $(unpainted_pixels) == 0 ]]; }
    check "drag by $dx: every client pixel painted" "$(unpainted_pixels) black" wait_until 5 all_painted
  done
  shown=$(outer_geometry "$main")
  close_program
  read -r _ _ sw sh <<<"$shown"
  check "the dragged size is saved as shown" "shown $shown, saved $(stored Width)x$(stored Height)" \
    test "$(stored Width)x$(stored Height)" == "${sw}x${sh}"
fi

echo "desktop gnome: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
