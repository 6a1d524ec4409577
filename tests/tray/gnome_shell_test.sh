#!/usr/bin/env bash
# The program under gnome-shell 43 with the AppIndicator extension, driven with the shell's own
# pointer: the item is registered with the extension's watcher; the top bar shows the program's
# 16 px picture pixel for pixel; a click on it opens the shell's drawing of the item's menu, whose
# radio groups carry a dot and whose switches a check; トレイに格納 there hides the window; in the
# tray the menu starts with ウィンドウを表示, and choosing it maps the window again; トレイに格納 from
# the window's own menu hides it too, and at the end minimized=1 is saved.
# Usage: gnome_shell_test.sh PROGRAM ICON_PNG_WRITER. Exit 77 (skipped) without gnome-shell or the
# extension.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/e2e_lib.sh"
source "$here/../e2e/gnome_session.sh"
if [[ -z ${VESMO_GNOME_SESSION:-} ]]; then
  gnome_session_enter gnome-shell "$(realpath "${1:?program}")" "$(realpath "${2:?icon png writer}")" \
    "$here/tray_item_client.py"
fi
work=$1 program=$2 icon_png=$3
gnome_session_start || exit 1

run=$work/run
ini=$run/vesmo0.ini
printf '%b' '[vesmo]\r\ninterval=5\r\ninterval2=500\r\n[form]\r\nTop=100\r\nLeft=100\r\nminimized=0\r\n' >"$ini"
vesmo_pid=""
export QT_QPA_PLATFORM=xcb

start_program_in_run
check "the window is mapped on XWayland" "no viewable main window" wait_until 30 find_main
((E2E_FAILURES == 0)) || exit 1

client() { /usr/bin/python3 "$here/tray_item_client.py" "$@"; }
item=""
item_registered() { item=$(client of "$vesmo_pid"); }
check "the item is registered with the extension's watcher" "$(client items 2>&1)" \
  wait_until 30 item_registered
indicator_shown() { [[ -n $(shell_eval 't.iconRect()') ]]; }
check "the top bar shows the item" "no indicator" wait_until 15 indicator_shown
((E2E_FAILURES == 0)) || exit 1

# With the window shown the item shows the program's picture; found pixel for pixel, the shell has
# not scaled another size to its 16 px.
# The extension draws items at 240/255 opacity by default: at full opacity the colours are the
# program's own, and only a scaled picture would differ.
gsettings set org.gnome.shell.extensions.appindicator icon-opacity 255
"$icon_png" "$work/program16.png" 16 2>/dev/null || { fail "the program's picture" "not written"; exit 1; }
picture_in_top_bar() {
  shell_screenshot "$work/shot.ppm" && /usr/bin/python3 "$here/find_picture.py" "$work/shot.ppm" \
    "$work/program16.png" $(shell_eval 't.iconRect()') >"$work/found"
}
if wait_until 15 picture_in_top_bar; then
  pass "the top bar shows the program's 16 px picture pixel for pixel at $(cat "$work/found")"
else
  fail "the top bar shows the program's 16 px picture pixel for pixel" "$(cat "$work/found")"
fi

# ---- The shell's menu, opened with a click of the shell's pointer ----
menu_open() { [[ $(shell_eval 't.menuOpen()') == true ]]; }
menu_closed() { [[ $(shell_eval 't.menuOpen()') == false ]]; }
# shell_click SCRIPT: a click of the shell's pointer, once the menu is as the script expects it.
shell_click() { shell_eval "$1" >/dev/null || fail "the shell's pointer: $1" "$(shell_eval "$1" 2>&1)"; }
dbus_first_label_is() { [[ $(client labels "$item" 2>/dev/null | head -1) == "$1" ]]; }
first_label_is() { [[ $(shell_eval 't.labels()' | head -1) == "$1" ]]; }
hidden() { window_gone "$main" && process_running "$vesmo_pid"; }
shown_again() { window_viewable "$main"; }
shell_click 't.clickIndicator()'
check "a click on the item opens its menu" "closed" wait_until 10 menu_open
check "with the window shown the menu starts with the window's own first item" \
  "$(shell_eval 't.labels()' | head -3 | tr '\n' '|')" first_label_is "Vesmo ver 2.6"
# How the shell marks each item: a dot for the chosen one of a group, a check for a switch on.
ornaments() { shell_eval "t.ornaments('$1')" | awk '{print $NF}' | sort | uniq -c | tr -s ' \n' ' '; }
check "グラフモード is a radio group: one dot, no check" "$(ornaments グラフモード)" \
  test "$(ornaments グラフモード)" == " 1 DOT 6 NONE "
display_marks=$(ornaments 表示)
check "表示 holds switches: checks, no dot" "$display_marks" \
  eval '[[ $display_marks == *CHECK* && $display_marks != *DOT* ]]'
shell_click "t.clickItem('トレイに格納')"
check "トレイに格納 clicked in the shell's menu hides the window" "still viewable" wait_until 15 hidden

# A click while the chosen menu is still closing would close it: the next one waits for that, and
# for the item's menu to offer the window again.
wait_until 10 menu_closed && wait_until 10 dbus_first_label_is ウィンドウを表示
shell_click 't.clickIndicator()'
check "in the tray, a click on the item opens its menu" "closed" wait_until 10 menu_open
check "in the tray the menu starts with ウィンドウを表示" "$(shell_eval 't.labels()' | head -3 | tr '\n' '|')" \
  wait_until 10 first_label_is ウィンドウを表示
shell_click "t.clickItem('ウィンドウを表示')"
check "ウィンドウを表示 clicked in the shell's menu maps the window again" "not viewable" \
  wait_until 15 shown_again
check "with the window shown the menu has no ウィンドウを表示" "$(shell_eval 't.labels()' | head -3 | tr '\n' '|')" \
  wait_until 15 first_label_is "Vesmo ver 2.6"

# ---- The window's own menu, opened with a right click on XWayland; the tray is what is saved ----
E2E_MENU_WAIT=10
menu_command $(repeat $MENU_TRAY Down) Return
check "トレイに格納 from the window's menu hides the window" "still viewable" wait_until 15 hidden
check "the program ends on SIGTERM" "still running" close_program
check "in the tray at the end: minimized=1 is saved" "minimized=$(stored minimized)" \
  test "$(stored minimized)" == 1

echo "gnome-shell: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
