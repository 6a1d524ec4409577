#!/usr/bin/env bash
# The shared prelude of the shell tests, run in child scripts: a skip reaches ctest as 77; the exit
# ends the processes the script started (also one that ignores SIGTERM) and never one it did not
# start; the exit steps run newest first, once each, after the processes; the scratch folder goes,
# unless the script failed and asked for it to be kept. Usage: script_prelude_test.sh
set -u
source "$(dirname "$0")/script_prelude.sh"
make_scratch prelude-test
fail() {
  echo "FAIL: $*"
  exit 1
}
prelude=$vesmo_root/tests/support/script_prelude.sh

# run_child STATUS BODY: a script that sources the prelude, runs BODY, then exits with STATUS; its
# output in $out, its exit status in $rc.
run_child() {
  printf '%s\n' "source '$prelude'" "$2" "exit $1" >"$work/child.sh"
  out=$(timeout 30 bash "$work/child.sh" 2>&1)
  rc=$?
}

# ---- Skips ----
run_child 0 'require_commands sh no-such-command-h11 && echo went on'
[[ $rc -eq 77 && $out == "SKIP: no-such-command-h11 is not installed" ]] || fail "a missing command skips: $rc, $out"
run_child 0 'require_commands sh && echo went on'
[[ $rc -eq 0 && $out == "went on" ]] || fail "commands that are there do not skip: $rc, $out"

# ---- Processes at the exit ----
sleep 300 >/dev/null 2>&1 &
foreign=$!
started "$foreign"  # this script's own child, not the child script's
run_child 3 "
sleep 300 >/dev/null 2>&1 & started \$!; echo \$! >'$work/plain'
bash -c 'trap \"\" TERM; exec sleep 300' >/dev/null 2>&1 & started \$!; echo \$! >'$work/stubborn'
started $foreign
step() { echo \"step \$1: plain \$(process_running \$(<'$work/plain') && echo running || echo ended)\"; }
first() { step first; }
second() { step second; }
at_exit first; at_exit second; at_exit first"
((rc == 3)) || fail "the exit status is the script's: $rc"
[[ $out == $'step second: plain ended\nstep first: plain ended' ]] ||
  fail "the steps run newest first, once each, after the processes: $out"
process_ended "$(<"$work/plain")" || fail "a started process outlives the script"
process_ended "$(<"$work/stubborn")" || fail "a started process that ignores SIGTERM outlives the script"
process_running "$foreign" || fail "the exit ended a process the script did not start"

# ---- The scratch folder ----
for case in "0 Logs removed" "77 Logs removed" "1 Logs kept" "1 - removed"; do
  read -r status label want <<<"$case"
  [[ $label == - ]] && label=""
  run_child "$status" "make_scratch prelude-child '$label'; echo \"\$work\""
  folder=${out%%$'\n'*}
  if [[ $want == kept ]]; then
    [[ -d $folder && $out == *"Logs kept in $folder" ]] || fail "exit $status with a label keeps $folder: $out"
    rm -rf "$folder"
  else
    [[ -n $folder && ! -e $folder ]] || fail "exit $status (label '$label') removes $folder: $out"
  fi
done

echo PASS
