#!/bin/bash
# --help and --version answer on standard output and end, with no display and no session at all;
# any other argument list still needs a display (the program starts its window).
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

# Without a display anything else is not answered from the command line: Qt gives up.
out=$(timeout 20 env -i PATH=/usr/bin:/bin "$VESMO" --helpme 2>&1); rc=$?
((rc != 0 && rc != 124)) || fail "--helpme without a display ended with $rc: $out"
grep -q '使い方' <<<"$out" && fail "--helpme printed the usage"
echo PASS
