#!/bin/bash
# `vesmo --programs` against known traffic, run as an ordinary user (nobody) inside namespace A of
# two joined by a veth pair: a paced TCP sender of nobody's, one of root's, and traffic over
# loopback that must not count. The JSON names each program with its rate over the measured time;
# with /proc mounted hidepid=2 (in a private mount namespace) root's process is hidden, and its
# socket is root's row by its owner.
# Usage: programs_command_test.sh BUILD_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e_lib.sh"
BUILD=$1
VESMO=$BUILD/bin/vesmo PACE=$BUILD/bin/tcppace
require_root "network namespaces"
require_commands setpriv nsenter unshare /usr/bin/python3
AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)
"${AS_NOBODY[@]}" test -x "$VESMO" -a -x "$PACE" || skip "nobody cannot run $VESMO"
make_namespaces || { echo "FAIL: namespaces"; exit 1; }

NOBODY_BPS=8000000 ROOT_BPS=2000000
"${IN_NS_B[@]}" "$PACE" sink 5001 40 >/dev/null &
sink=$!
"${IN_NS_A[@]}" "$PACE" sink 6001 40 >/dev/null &  # loopback only
local_sink=$!
started "$sink" "$local_sink"
wait_until 5 "${IN_NS_B[@]}" sh -c 'ss -ltn | grep -q :5001' || { echo "FAIL: sink"; exit 1; }
wait_until 5 "${IN_NS_A[@]}" sh -c 'ss -ltn | grep -q :6001' || { echo "FAIL: local sink"; exit 1; }
"${IN_NS_A[@]}" "${AS_NOBODY[@]}" "$PACE" send 10.199.0.2 5001 "$NOBODY_BPS" 30 >/dev/null &
sender=$!
"${IN_NS_A[@]}" "$PACE" send 10.199.0.2 5001 "$ROOT_BPS" 30 >/dev/null &
root_sender=$!
"${IN_NS_A[@]}" "${AS_NOBODY[@]}" "$PACE" send 127.0.0.1 6001 50000000 30 >/dev/null &
local_sender=$!
started "$sender" "$root_sender" "$local_sender"
sleep 2  # past the senders' first second, where pacing settles

# check_json NAME JSON ROOT_ROW: the rows against what was sent
check_json() {
  local verdict
  verdict=$(/usr/bin/python3 - "$2" "$NOBODY_BPS" "$ROOT_BPS" "$sender" "$3" <<'PY'
import json, sys
doc = json.loads(sys.argv[1]); nobody_bps, root_bps = float(sys.argv[2]), float(sys.argv[3])
sender, root_row = int(sys.argv[4]), sys.argv[5]
problems = []
if set(doc) != {"seconds", "programs", "rest"}: problems.append("keys %s" % sorted(doc))
if not 2.9 < doc["seconds"] < 3.5: problems.append("seconds %s" % doc["seconds"])
rows = {(p["name"], p["user"]): p for p in doc["programs"]}
for p in doc["programs"]:
    if set(p) != {"name", "user", "pids", "received_bps", "sent_bps", "connections"}:
        problems.append("row keys %s" % sorted(p))
mine = rows.get(("tcppace", "nobody"))
if not mine: problems.append("no row for nobody's tcppace: %s" % list(rows))
else:
    if abs(mine["sent_bps"] - nobody_bps) > 0.02 * nobody_bps: problems.append("nobody sent %s" % mine["sent_bps"])
    if mine["pids"] != [sender]: problems.append("pids %s, sender %d" % (mine["pids"], sender))
    if mine["connections"] != 1: problems.append("connections %s" % mine["connections"])
root = rows.get((root_row, "root"))
if not root: problems.append("no row %s for root: %s" % (root_row, list(rows)))
elif abs(root["sent_bps"] - root_bps) > 0.02 * root_bps: problems.append("root sent %s" % root["sent_bps"])
# Loopback traffic is nobody's network traffic; the rest holds the headers (a few per cent).
if len(rows) != 2: problems.append("rows %s" % list(rows))
total = nobody_bps + root_bps
if not 0 <= doc["rest"]["sent_bps"] < 0.1 * total: problems.append("rest %s" % doc["rest"])
print("; ".join(problems) or "ok")
PY
)
  check "$1" "$verdict" test "$verdict" = ok
}

json=$("${IN_NS_A[@]}" "${AS_NOBODY[@]}" "$VESMO" --programs --seconds 3 --json)
# Without hidepid nobody still cannot read root's descriptors: root's row is by its owner too.
check_json "JSON against known traffic, as nobody" "$json" "ユーザー root"

json=$("${IN_NS_A[@]}" unshare --mount --propagation private sh -c \
  'mount -t proc -o hidepid=2 proc /proc && exec "$@"' sh "${AS_NOBODY[@]}" "$VESMO" --programs --seconds 3 --json)
check_json "JSON with /proc mounted hidepid=2" "$json" "ユーザー root"

text=$("${IN_NS_A[@]}" "${AS_NOBODY[@]}" "$VESMO" --programs --seconds 1)
check "text rows" "$text" grep -q "nobody.*tcppace ($sender)" <<<"$text"
check "text rest row" "$text" grep -q 'その他（UDP・QUIC・短い接続など）' <<<"$text"

"$VESMO" --programs --seconds 0 >/dev/null 2>&1
check "a bad --seconds is refused" "status $?" test $? -eq 2

end_processes "$sender" "$root_sender" "$local_sender" "$sink" "$local_sink"
echo "passed $E2E_PASSES, failed $E2E_FAILURES"
((E2E_FAILURES == 0))
