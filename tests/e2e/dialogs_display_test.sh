#!/usr/bin/env bash
# The built program's dialogs on a real display (Xvfb, openbox, tint2): each dialog opens in a fresh
# instance, lies above the main window (which stays on top) even where the window covers it, is
# transient for the main window and carries the program's icon; the font commands open
# on the current font, so OK alone leaves both fonts as they were, and the file written at the exit
# stores the design name. Usage: dialogs_display_test.sh PROGRAM
# shellcheck disable=SC2046  # the key lists of the menu commands are split on purpose
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

program=$(realpath "${1:?program}")
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo iconv

readonly MENU_FONT=9
# Fresh instances that open 接続状況 at once.
readonly FRESH_RUNS=${DIALOG_FRESH_RUNS:-4}

make_scratch dialogs Logs
vesmo_pid=""

unset DBUS_SESSION_BUS_ADDRESS
start_display_checked "$work" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }

# Starts a fresh instance in its own folder ($run), with the settings file given if any, and waits
# for its main window.
start_program() {  # start_program NAME [SETTINGS]
  run=$work/run$1
  mkdir -p "$run"
  [[ -z ${2:-} ]] || printf '%b' "$2" >"$run/vesmo0.ini"
  (cd "$run" && exec "$program") >"$run/vesmo.log" 2>&1 &
  vesmo_pid=$!
  started "$vesmo_pid"
  main=""
  wait_until 15 find_main
}

dialog_named() { windows_of "$vesmo_pid" "^$1\$" | head -1; }
dialog_open() { [[ -n $(dialog_named "$1") ]]; }
dialog_closed() { ! dialog_open "$1"; }

transient_for_main() {
  [[ $(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p') == $(printf '0x%x' "$main") ]]
}
screen_size() { xdpyinfo | awk '/dimensions:/ {sub("x", " ", $2); print $2; exit}'; }
# The frame's centre is the desktop's, give or take the pixel an odd size leaves.
centred_on_screen() {
  local x y w h sw sh dx dy
  read -r x y w h < <(outer_geometry "$1") || return 1
  read -r sw sh < <(screen_size) || return 1
  dx=$((2 * x + w - sw)) dy=$((2 * y + h - sh))
  ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2))
}
# The dialog's icon is the main window's: the same _NET_WM_ICON pixels.
icon_of() { xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*=//'; }
has_program_icon() {
  local mine
  mine=$(icon_of "$1")
  [[ -n $mine && $mine == "$(icon_of "$main")" ]]
}

# The window manager's stacking order, bottom to top, as decimal ids.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //' | tr ',' '\n' |
    while read -r id; do [[ -n $id ]] && printf '%d\n' "$id"; done
}
above_main() {
  local order
  order=$(stacking)
  local at_main at_dialog
  at_main=$(grep -n -x "$main" <<<"$order" | cut -d: -f1)
  at_dialog=$(grep -n -x "$1" <<<"$order" | cut -d: -f1)
  [[ -n $at_main && -n $at_dialog ]] && ((at_dialog > at_main))
}

# Opens a dialog through the menu keys given, checks it, and answers it with KEY.
open_and_check() {  # open_and_check TITLE KEY MENU_KEYS...
  local title=$1 key=$2 d
  shift 2
  menu_command "$@" || { fail "menu opens for $title" "no popup menu"; return 1; }
  if ! wait_until 10 dialog_open "$title"; then
    fail "dialog $title opens" "no viewable window titled $title"
    return 1
  fi
  pass "dialog $title opens"
  d=$(dialog_named "$title")
  check "dialog $title is transient for the main window" \
    "$(xprop -id "$d" WM_TRANSIENT_FOR 2>/dev/null), main $(printf '0x%x' "$main")" transient_for_main "$d"
  check "dialog $title carries the program's icon" "no or another _NET_WM_ICON" has_program_icon "$d"
  if ((${check_centre:-0})); then
    check "dialog $title opens at the centre of the desktop" \
      "frame $(outer_geometry "$d") on $(screen_size)" centred_on_screen "$d"
  fi
  # The window stays on top of others; a modal dialog beneath it would block every click unseen.
  check "dialog $title lies above the main window" "stacking $(stacking | tr '\n' ' ')" above_main "$d"
  xdotool windowactivate --sync "$d" 2>/dev/null
  xdotool key "$key"
  if [[ $key == Escape ]]; then
    # A focused drop-down may take the first Escape for itself.
    wait_until 3 dialog_closed "$title" || { xdotool windowactivate --sync "$d" key alt+F4; true; }
  fi
  check "dialog $title closes on $key" "still open" wait_until 5 dialog_closed "$title"
  wait_until 2 find_main
}

# ---- Each information dialog in a fresh instance, the first thing done ----
fresh_dialog_opens() {
  menu_command $(repeat $MENU_INFO Down) Right Down Down Return || return 1
  wait_until 10 dialog_open 接続状況 && wait_until 3 above_main "$(dialog_named 接続状況)"
}
opened=0
for ((i = 0; i < FRESH_RUNS; i++)); do
  if start_program "fresh$i"; then
    if fresh_dialog_opens; then
      opened=$((opened + 1))
    else
      echo "fresh instance $i: no window titled 接続状況 above the main window (main $main," \
        "dialog $(dialog_named 接続状況), stacking $(stacking | tr '\n' ' '))"
    fi
  fi
  end_process "$vesmo_pid"
done
check "接続状況 opens above the window in each of $FRESH_RUNS fresh instances" "opened in $opened" test "$opened" -eq "$FRESH_RUNS"

# ---- Dialogs over a window that covers the middle of the screen, font commands answered with OK ----
start_program main '[form]\r\nTop=0\r\nLeft=0\r\nWidth=1000\r\nHeight=700\r\n' || { fail "window appears" "no main window within 15 s"; exit 1; }
pass "window appears"
index=0
for title in ネットワーク情報 アダプタ情報 接続状況 使用量の履歴 通信中のプログラム; do
  check_centre=1 open_and_check "$title" Escape $(repeat $MENU_INFO Down) Right $(repeat $index Down) Return
  index=$((index + 1))
done
open_and_check "フォント.*" Return $(repeat $MENU_FONT Down) Right Return      # 数値表示
open_and_check "フォント.*" Return $(repeat $MENU_FONT Down) Right Down Return # グラフスケール

menu_command $(repeat $MENU_EXIT Down) Return
check "終了 ends the program" "still running 10 s later" wait_until 10 process_ended "$vesmo_pid"

# ---- The fonts the exit wrote: as they were, under the design name ----
ini=$run/vesmo0.ini
section() { iconv -f CP932 -t UTF-8 "$ini" | tr -d '\r' | awk -v s="[$1]" '$0 == s {on = 1; next} /^\[/ {on = 0} on' | tr '\n' ' '; }
if [[ -f $ini ]]; then
  font=$(section font)
  font2=$(section font2)
  check "rate text font stored unchanged" "$font" \
    test "$font" = "Charset=128 Color=-2147483640 Name=ＭＳ Ｐゴシック Size=9 bold=0 italic=0 "
  check "scale font stored unchanged" "$font2" \
    test "$font2" = "Charset=128 Name=ＭＳ Ｐゴシック Size=9 bold=0 italic=1 "
else
  fail "vesmo0.ini written" "no $ini"
fi

echo "dialogs: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
