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

# The usage history, also without a display: none yet is an empty history that JSON tools read; a
# file that is not a store is one line on standard error and status 1.
data=$(mktemp -d /tmp/vesmo-cl-data.XXXXXX)
trap 'rm -rf "$data"' EXIT
out=$(env -i PATH=/usr/bin:/bin XDG_DATA_HOME="$data" "$VESMO" --usage --json 2>&1); rc=$?
((rc == 0)) || fail "--usage --json ended with $rc: $out"
python3 -c 'import json, sys; d = json.loads(sys.argv[1]); assert d["adapters"] == [] and len(d["sum"]["days"]) == 31' "$out" \
  || fail "--usage --json printed: $out"
[[ ! -e $data/vesmo ]] || fail "--usage made the store's folder"
mkdir -p "$data/vesmo" && head -c 4096 /dev/zero | tr '\0' x >"$data/vesmo/usage.sqlite3"
out=$(env -i PATH=/usr/bin:/bin XDG_DATA_HOME="$data" "$VESMO" --usage 2>/dev/null); rc=$?
err=$(env -i PATH=/usr/bin:/bin XDG_DATA_HOME="$data" "$VESMO" --usage 2>&1 >/dev/null)
((rc == 1)) || fail "--usage of a file that is not a store ended with $rc"
[[ -z $out && $(wc -l <<<"$err") -eq 1 && $err == vesmo:* ]] || fail "--usage of a bad store said: $out / $err"

# Without a display anything else is not answered from the command line: Qt gives up.
out=$(timeout 20 env -i PATH=/usr/bin:/bin "$VESMO" 00-A0-C9-12-34-56 2>&1); rc=$?
((rc != 0 && rc != 124)) || fail "an adapter without a display ended with $rc: $out"
grep -q '使い方' <<<"$out" && fail "an adapter's address printed the usage"
echo PASS
