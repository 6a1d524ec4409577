#!/usr/bin/env bash
# The installed program on a real display (Xvfb, openbox, tint2 as the tray host), sampling the real
# counters of namespace A while A sends a known steady rate to B, driven with xdotool and checked by
# window properties and screenshot pixels. Usage: e2e_test.sh BUILD_DIR NETPACE PIXELS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"

build=${1:?build folder}
netpace=${2:?netpace}
pixels=${3:?pixels}
require_root "network namespaces"
require_commands Xvfb openbox tint2 xdotool xwininfo xprop xdpyinfo import ip cmake

# Known traffic: 1 Mbit/s on the wire from A; a sent full scale of 1.5 Mbit/s (item 5 of 最大レート → 送信).
readonly WIRE_BPS=1000000 PAYLOAD=1000 SENT_SCALE_BPS=1500000 SENT_SCALE_INDEX=5
# Default colours: background 0x808000 and sent 0x000000 as 0x00BBGGRR, here as RRGGBB.
readonly BACKGROUND=008080 SENT=000000

make_scratch e2e "Screenshots and logs"

# The tray icon: a viewable window of ours inside tint2's panel. Prints "X Y W H".
tray_icon_geometry() {
  local panel_y
  panel_y=$(xwininfo -root -tree | awk '/"tint2": \("tint2"/ {split($NF, a, "+"); print a[3]; exit}')
  [[ -n $panel_y ]] || return 1
  xwininfo -root -tree | awk -v py="$panel_y" '/\("vesmo" "Vesmo"\)/ {
      split($(NF-1), s, /[x+]/); split($NF, a, "+");
      if (a[3] + 0 >= py && s[1] + 0 <= 64 && s[2] + 0 <= 64) {print a[2], a[3], s[1], s[2]; exit 0}
    }' | grep .
}

# ---- Set-up ----
cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || {
  fail "install" "cmake --install failed, see $work/install.log"
  exit 1
}
program=$work/usr/bin/vesmo
[[ -x $program ]] || { fail "install" "no $program"; exit 1; }

make_namespaces || { fail "namespaces" "could not make the veth pair"; exit 1; }
"${IN_NS_B[@]}" "$netpace" sink 9000 600 >"$work/sink.log" 2>&1 &
started $!
"${IN_NS_A[@]}" "$netpace" send 10.199.0.2 9000 "$WIRE_BPS" 600 "$PAYLOAD" >"$work/send.log" 2>&1 &
started $!

unset DBUS_SESSION_BUS_ADDRESS  # no StatusNotifierWatcher: Qt draws an XEmbed icon in tint2's tray
start_display_checked "$work" || { fail "display" "Xvfb, openbox or tint2 did not come up"; exit 1; }

mkdir -p "$work/run"
(cd "$work/run" && exec "${IN_NS_A[@]}" "$program") >"$work/vesmo.log" 2>&1 &
vesmo_pid=$!
started "$vesmo_pid"
main=""
if ! wait_until 15 find_main; then
  fail "window appears" "no main window within 15 s"
  exit 1
fi
pass "window appears"

boxes=$(dialogs_of "$vesmo_pid")
if [[ -z $boxes ]]; then
  pass "no message box at start-up"
else
  fail "no message box at start-up" "a box is open: $(xprop -id "${boxes%%$'\n'*}" _NET_WM_NAME | sed 's/.*= //')"
  for b in $boxes; do press_in "$b" Return; done
  sleep 0.5
fi

# ---- No settings file: outer frame at 0,0, 200 x 100, always on top ----
has_frame() { [[ $(frame_extents "$main") != "0 0 0 0" ]]; }
wait_until 10 has_frame
read -r fl fr _ _ < <(frame_extents "$main")
# The bar graph keeps its client width a multiple of 40 (equal-width layout), so 200 becomes that.
client_w=$((200 - fl - fr))
want_w=$((client_w - client_w % 40 + fl + fr))
at_default() { [[ $(outer_geometry "$main") == "0 0 $want_w 100" ]]; }
check "outer frame at 0,0 of 200x100 (width ${want_w} after equal-width layout)" "got $(outer_geometry "$main")" \
  wait_until 10 at_default
check "_NET_WM_STATE_ABOVE set" "$(xprop -id "$main" _NET_WM_STATE)" wait_until 5 window_has_state "$main" _NET_WM_STATE_ABOVE

# ---- Interval 1秒 and a fixed sent full scale, then the newest sent bar ----
menu_command $(repeat $MENU_INTERVAL Down) Right Return || fail "menu opens on a right click" "no popup menu"
menu_command $(repeat $MENU_RATE Down) Right Right $(repeat $SENT_SCALE_INDEX Down) Return ||
  fail "menu opens on a right click" "no popup menu"
# The newest bar shows the rate once the new scale and a full interval of traffic are in: look until
# it does (a busy machine may take a few ticks).
newest_bar_right() {
  screenshot "$work/bars.ppm" || return 1
  read -r cx cy cw ch < <(client_geometry "$main")
  # Sample 19 is the newest; its twentieth of the width is split into sent (left) and received (right).
  sent_x=$((cx + (19 * 4 + 1) * cw / 80))
  rcvd_x=$((cx + (19 * 4 + 3) * cw / 80))
  box_h=$("$pixels" "$work/bars.ppm" run "$rcvd_x" "$cy" 0 1 "$BACKGROUND")
  bar_h=0
  if ((box_h > 0)); then bar_h=$("$pixels" "$work/bars.ppm" run "$sent_x" $((cy + box_h - 1)) 0 -1 "$SENT"); fi
  # y = trunc((1 - v / fs) * H); the bar spans y to H.
  want_bar=$(awk -v h="$box_h" -v v="$WIRE_BPS" -v fs="$SENT_SCALE_BPS" 'BEGIN {print h - int((1 - v / fs) * h)}')
  ((box_h > 10 && bar_h >= want_bar - 2 && bar_h <= want_bar + 2))
}
box_h=0 bar_h=0 want_bar=0
wait_until 15 newest_bar_right
check "newest sent bar matches ${WIRE_BPS} bps of ${SENT_SCALE_BPS} within 2 px" \
  "graph ${box_h} px high, bar ${bar_h} px, want ${want_bar}" \
  test "$box_h" -gt 10 -a "$bar_h" -ge $((want_bar - 2)) -a "$bar_h" -le $((want_bar + 2))

# The window has painted: its pixels went through the socket, not shared memory.
no_shared_image() { ! shared_image_mapped "$vesmo_pid"; }
check "the window maps no shared image" "$(awk '$2 ~ /^rw.s/' "/proc/$vesmo_pid/maps")" no_shared_image

# ---- Dragging the graph moves the window ----
read -r ox oy ow oh < <(outer_geometry "$main")
read -r cx cy cw ch < <(client_geometry "$main")
xdotool mousemove $((cx + 20)) $((cy + 20)) mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((cx + 20 + step * 25)) $((cy + 20 + step * 20))
  sleep 0.05
done
sleep 0.2
xdotool mouseup 1
moved_by_drag() {
  read -r nx ny nw nh < <(outer_geometry "$main") &&
    ((nx - ox >= 147 && nx - ox <= 153 && ny - oy >= 117 && ny - oy <= 123))
}
wait_until 5 moved_by_drag
check "dragging the graph moves the window by (150,120)" "from ${ox},${oy} to ${nx},${ny}" \
  test $((nx - ox)) -ge 147 -a $((nx - ox)) -le 153 -a $((ny - oy)) -ge 117 -a $((ny - oy)) -le 123

# ---- Title bar switch keeps the outer position and size ----
for state in off on; do
  read -r ox oy ow oh < <(outer_geometry "$main")
  menu_command $(repeat $MENU_DISPLAY Down) Right $(repeat $DISPLAY_TITLE Down) Return
  want_title=$([[ $state == on ]] && echo 1 || echo 0)
  # A new frame may come with a new window; the window manager frames it when it gets round to it.
  title_switched() {
    find_main || return 1
    read -r nx ny nw nh < <(outer_geometry "$main")
    read -r fl fr ft _ < <(frame_extents "$main")
    # With the bar graph the client width is kept a multiple of 40 when the side borders change.
    client_w=$((ow - fl - fr))
    want_w=$((client_w - client_w % 40 + fl + fr))
    has_title=$((ft > 5))
    ((has_title == want_title && nx == ox && ny == oy && nh == oh && (nw == ow || nw == want_w)))
  }
  wait_until 10 title_switched
  check "title bar ${state}: outer position and size kept" \
    "before ${ox},${oy} ${ow}x${oh}, after ${nx},${ny} ${nw}x${nh}, title ${has_title}" \
    test "$nx" -eq "$ox" -a "$ny" -eq "$oy" -a "$nh" -eq "$oh" -a \( "$nw" -eq "$ow" -o "$nw" -eq "$want_w" \) \
    -a "$has_title" -eq "$want_title"
done

# ---- Minimise to the tray, the live picture, the icon's menu, restore by a click ----
read -r ox oy ow oh < <(outer_geometry "$main")
xdotool windowminimize "$main"
check "minimised: the window is hidden" "it stays mapped" wait_until 5 window_gone "$main"
icon=""
tray_icon_found() { read -r ix iy iw ih < <(tray_icon_geometry) && icon="$ix $iy $iw $ih"; }
wait_until 10 tray_icon_found
if [[ -z $icon ]]; then
  fail "tray icon in tint2's systray" "no window of ours in the panel"
else
  pass "tray icon in tint2's systray"
  # The picture is the 16x16 bar picture scaled up: its background fills the top row, and the newest
  # sent sample (column 14) stands from row trunc((1 - v / fs) * 16) down. The live picture comes
  # with the next tick: look until it shows.
  top=$(awk -v v="$WIRE_BPS" -v fs="$SENT_SCALE_BPS" 'BEGIN {print int((1 - v / fs) * 16)}')
  cell() { "$pixels" "$work/tray.ppm" at $((px + ($1 * 2 + 1) * pw / 32)) $((py + ($2 * 2 + 1) * ph / 32)); }
  got="no background colour in the icon at $icon"
  tray_picture_right() {
    screenshot "$work/tray.ppm" || return 1
    read -r px py pw ph < <("$pixels" "$work/tray.ppm" bbox "$ix" "$iy" "$iw" "$ih" "$BACKGROUND") || return 1
    got="col 14 row $((top - 1))=$(cell 14 $((top - 1))) row $((top + 1))=$(cell 14 $((top + 1))) row 15=$(cell 14 15); col 15 row 15=$(cell 15 15) in ${pw}x${ph} at ${px},${py}"
    [[ $(cell 14 $((top - 1))) == "$BACKGROUND" && $(cell 14 $((top + 1))) == "$SENT" &&
      $(cell 14 15) == "$SENT" && $(cell 15 15) == "$BACKGROUND" ]]
  }
  check "tray shows the live bar picture" "$got" wait_until 10 tray_picture_right

  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) mousedown 3
  check "right press on the icon opens the menu" "no popup menu while the button is down" wait_until 3 popup_menu_open
  xdotool mouseup 3
  xdotool key Escape
  wait_until 3 popup_menu_closed || true

  # One click, as on a StatusNotifier host (a double click starts with one).
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  if wait_until 5 find_main; then
    restored_in_place() { read -r nx ny nw nh < <(outer_geometry "$main") && [[ "$nx $ny $nw $nh" == "$ox $oy $ow $oh" ]]; }
    wait_until 5 restored_in_place
    check "a click restores the window at the same place" "before ${ox},${oy} ${ow}x${oh}, after ${nx},${ny} ${nw}x${nh}" \
      test "$nx" -eq "$ox" -a "$ny" -eq "$oy" -a "$nw" -eq "$ow" -a "$nh" -eq "$oh"
  else
    fail "a click restores the window at the same place" "the window stays hidden"
  fi
fi
if ! window_viewable "$main"; then
  # Bring the window back for what follows, whatever the tray did (the window manager deiconifies it).
  xdotool windowactivate "$main" 2>/dev/null
  wait_until 5 find_main
fi

# ---- Each information dialog opens and closes ----
dialog_open() { [[ -n $(windows_of "$vesmo_pid" "^$1\$") ]]; }
dialog_closed() { ! dialog_open "$1"; }
index=0
for title in ネットワーク情報 アダプタ情報 接続状況; do
  menu_command $(repeat $MENU_INFO Down) Right $(repeat $index Down) Return || fail "menu opens on a right click" "no popup menu"
  index=$((index + 1))
  if wait_until 20 dialog_open "$title"; then
    pass "dialog ${title} opens"
    d=$(windows_of "$vesmo_pid" "^${title}\$" | head -1)
    press_in "$d" Escape
    wait_until 3 dialog_closed "$title" || { press_in "$d" alt+F4; true; }
    check "dialog ${title} closes" "still open" wait_until 5 dialog_closed "$title"
  else
    fail "dialog ${title} opens" "no window titled ${title}"
  fi
  wait_until 2 find_main
done

# ---- Exit writes the chosen values ----
check "the program still runs" "it ended early, see $work/vesmo.log" process_running "$vesmo_pid"
menu_command $(repeat $MENU_EXIT Down) Return
check "終了 ends the program" "still running 10 s later" wait_until 10 process_ended "$vesmo_pid"
ini=$work/run/vesmo0.ini
if [[ -f $ini ]]; then
  pass "vesmo0.ini written"
  value() { grep -a -i "^$1=" "$ini" | head -1 | cut -d= -f2 | tr -d '\r'; }
  check "vesmo0.ini has interval=0 (1秒)" "interval=$(value interval)" test "$(value interval)" = 0
  check "vesmo0.ini has rate1=${SENT_SCALE_INDEX} (1.5Mbps)" "rate1=$(value rate1)" test "$(value rate1)" = "$SENT_SCALE_INDEX"
  check "vesmo0.ini has rate3=${SENT_SCALE_BPS}" "rate3=$(value rate3)" test "$(value rate3)" = "$SENT_SCALE_BPS"
else
  fail "vesmo0.ini written" "no $ini"
fi

echo "e2e: ${E2E_PASSES} passed, ${E2E_FAILURES} failed"
((E2E_FAILURES == 0))
