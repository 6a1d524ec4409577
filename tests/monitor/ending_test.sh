#!/usr/bin/env bash
# Ending by a signal never waits for a click: with a save that cannot succeed (the settings file's
# place is taken by a folder), SIGTERM ends the program and the failure is on standard
# error; SIGINT too. Two stop signals sent together, as a session's end sends them, end it with
# the settings saved. Usage: ending_test.sh PATH_TO_VESMO
set -euo pipefail
vesmo=$(realpath "$1")
source "$(dirname "$0")/process_checks.sh"
enter_offscreen_scratch ending
# Two signals at once: the second joins the close the first began.
mkdir pairs
for pair in TERM:HUP TERM:INT INT:TERM HUP:TERM INT:HUP TERM:TERM; do
  first=${pair%:*} second=${pair#*:}
  folder=pairs/$first-$second
  mkdir "$folder"
  (cd "$folder" && exec "$vesmo") >"$folder/out" 2>"$folder/err" &
  pid=$!
  started "$pid"
  check "SIG$first+SIG$second: the instance starts" wait_until 10 catches_signals "$pid"
  kill "-$first" "$pid" && kill "-$second" "$pid"
  check "SIG$first+SIG$second: the program ends" wait_until 10 process_ended "$pid"
  wait "$pid" 2>/dev/null && status=0 || status=$?
  check "SIG$first+SIG$second: it ends normally, not by a signal (status $status)" test "$status" = 0
  check "SIG$first+SIG$second: the settings are saved" grep -q '^scale=' "$folder/vesmo0.ini"
done

mkdir vesmo0.ini
for sig in TERM INT; do
  "$vesmo" >"out.$sig" 2>"err.$sig" &
  pid=$!
  started "$pid"
  check "SIG$sig: the instance starts" wait_until 10 catches_signals "$pid"
  kill "-$sig" "$pid"
  # A waiting box never ends; the deadline leaves room for a busy machine and a sanitizer's
  # leak check at exit.
  check "SIG$sig: the program ends although the save failed" wait_until 10 process_ended "$pid"
  check "SIG$sig: the failure is on standard error" \
    grep -q "設定ファイルを保存できませんでした。" "err.$sig"
  check "SIG$sig: the message names the file" grep -q "$work/vesmo0.ini: Is a directory" "err.$sig"
  kill -KILL "$pid" 2>/dev/null || true
done

report
