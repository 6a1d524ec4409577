#!/usr/bin/env bash
# "使用量の履歴" of the built program on a real display (Xvfb, openbox, tint2), over a store with known
# days: the dialog opens from the information submenu, and its bars stand in the graph's colours,
# received left of sent and three times as high today. Usage: usage_display_test.sh PROGRAM FIXTURE PIXELS
# shellcheck disable=SC2046  # the key lists of the menu commands are split on purpose
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
program=$(realpath "${1:?program}")
fixture=$(realpath "${2:?fixture writer}")
pixels=$(realpath "${3:?pixels}")
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo import nsenter unshare
require_root "a network namespace of the program's own"
make_scratch usage-display "Screenshots and logs"
# The program runs in a namespace whose one adapter is the fixture's (veth-a, quiet), so the store
# holds the fixture's days alone.
make_namespaces || skip "cannot make network namespaces"
unset DBUS_SESSION_BUS_ADDRESS
start_display_checked "$work" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }

# Today 3 MB in and 1 MB out, ten days ago 1 MB in.
"$fixture" "$XDG_DATA_HOME/vesmo/usage.sqlite3" 10 1000000 0 0 3000000 1000000 || { fail "fixture"; exit 1; }
mkdir -p "$work/run"
# Sent pure red, received pure green (0x00BBGGRR).
printf '[vesmo]\r\ncolor1=255\r\ncolor2=65280\r\n' >"$work/run/vesmo0.ini"
(cd "$work/run" && exec "${IN_NS_A[@]}" "$program") >"$work/vesmo.log" 2>&1 &
vesmo_pid=$!
started "$vesmo_pid"
wait_until 15 find_main || { fail "window appears" "$(tail -3 "$work/vesmo.log")"; exit 1; }

dialog() { windows_of "$vesmo_pid" '^使用量の履歴$' | head -1; }
dialog_open() { [[ -n $(dialog) ]]; }
menu_command $(repeat $MENU_INFO Down) Right Down Down Down Return
check "使用量の履歴 opens from the last item of 情報" "no such window" wait_until 10 dialog_open
d=$(dialog)
read -r dx dy dw dh < <(client_geometry "$d")
# The charts paint once the dialog is mapped: poll until the bars are on the screen.
bars_shown() { screenshot "$work/shot.ppm" && "$pixels" "$work/shot.ppm" bbox "$dx" "$dy" "$dw" "$dh" 00FF00 >/dev/null; }
wait_until 10 bars_shown
received=$("$pixels" "$work/shot.ppm" bbox "$dx" "$dy" "$dw" "$dh" 00FF00)
sent=$("$pixels" "$work/shot.ppm" bbox "$dx" "$dy" "$dw" "$dh" FF0000)
check "received bars in the graph's received colour" "none" test -n "$received"
check "sent bars in the graph's sent colour" "none" test -n "$sent"
read -r rx _ _ _ <<<"${received:-0 0 0 0}"
read -r _ sy _ sh <<<"${sent:-0 0 0 0}"
# The leftmost received pixels are the bar of ten days ago (the legends stand at the right): no sent
# bar beside it.
column=$("$pixels" "$work/shot.ppm" count $((rx + 1)) "$dy" 1 "$dh" 00FF00)
check "ten days ago: a received bar ($column px high), no sent one" "" \
  test "$column" -gt 0 -a -z "$("$pixels" "$work/shot.ppm" bbox "$rx" "$dy" 12 "$dh" FF0000)"
# The lowest sent pixels are the bottom of this period's sent bar; in that row this period's received
# bar stands right beside it, three times as high (3 MB against 1 MB); December's 1 MB further left.
row=$((sy + sh - 2))
read -r gx _ gw _ < <("$pixels" "$work/shot.ppm" bbox "$dx" "$row" "$dw" 1 00FF00)
read -r redx _ _ _ < <("$pixels" "$work/shot.ppm" bbox "$dx" "$row" "$dw" 1 FF0000)
check "this period: received left of sent ($gx+$gw, $redx)" "" test "$((gx + gw))" -le "${redx:-0}"
high_received=$("$pixels" "$work/shot.ppm" run $((redx - 2)) "$row" 0 -1 00FF00)
high_sent=$("$pixels" "$work/shot.ppm" run $((redx + 1)) "$row" 0 -1 FF0000)
check "this period: received $high_received px, three times sent $high_sent px" "" \
  test $((high_received * 10)) -ge $((high_sent * 28)) -a $((high_received * 10)) -le $((high_sent * 32))
xdotool key --window "$d" Escape 2>/dev/null
dialog_closed() { ! dialog_open; }
check "Escape closes it" "still open" wait_until 10 dialog_closed
menu_command $(repeat $MENU_EXIT Down) Return
check "終了 ends the program" "still running" wait_until 10 process_ended "$vesmo_pid"
echo "$E2E_PASSES passed, $E2E_FAILURES failed"
((E2E_FAILURES == 0))
