#!/bin/bash
# --help (-h) and --version answer on standard output and end, with no display and no session at
# all; an unknown option gets the usage on standard error; any other argument list still needs a
# display (the program starts its window).
# Usage: command_line_test.sh VESMO VERSION
set -u
VESMO=$1 VERSION=$2
fail() { echo "FAIL: $*"; exit 1; }
run() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$VESMO" "$@"; }

out=$(run --help 2>/tmp/vesmo-cl-err.$$); rc=$?
err=$(cat /tmp/vesmo-cl-err.$$); rm -f /tmp/vesmo-cl-err.$$
((rc == 0)) || fail "--help ended with $rc: $err"
[[ -z $err ]] || fail "--help wrote to standard error: $err"
grep -q '^使い方: vesmo' <<<"$out" || fail "--help printed: $out"
grep -q -- '--version' <<<"$out" || fail "--help does not name --version"

out=$(run --version 2>&1); rc=$?
((rc == 0)) || fail "--version ended with $rc: $out"
[[ $out == "Vesmo $VERSION" ]] || fail "--version printed: $out"

out=$(run -h 2>&1); rc=$?
((rc == 0)) || fail "-h ended with $rc: $out"
grep -q '^使い方: vesmo' <<<"$out" || fail "-h printed: $out"

# An option of neither the program nor Qt: the usage as an error, with no display needed.
for option in --helpme -x; do
  out=$(run "$option" 2>/tmp/vesmo-cl-err.$$); rc=$?
  err=$(cat /tmp/vesmo-cl-err.$$); rm -f /tmp/vesmo-cl-err.$$
  ((rc == 2)) || fail "$option ended with $rc: $err"
  [[ -z $out ]] || fail "$option wrote to standard output: $out"
  grep -q -- "不明なオプションです: $option" <<<"$err" || fail "$option does not name itself: $err"
  grep -q '^使い方: vesmo' <<<"$err" || fail "$option printed no usage: $err"
done

# Without a display anything else is not answered from the command line: Qt gives up.
out=$(timeout 20 env -i PATH=/usr/bin:/bin "$VESMO" 00-A0-C9-12-34-56 2>&1); rc=$?
((rc != 0 && rc != 124)) || fail "an adapter without a display ended with $rc: $out"
grep -q '使い方' <<<"$out" && fail "an adapter's address printed the usage"
echo PASS
