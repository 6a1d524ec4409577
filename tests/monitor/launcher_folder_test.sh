#!/usr/bin/env bash
# Started from the launcher, the program keeps its settings in ~/.config/vesmo only as the user's
# own folder: others' write is taken away from the user's folder, and another user's folder is
# refused (the program says so and uses the folder it was started in). Run as an unprivileged
# user, one row per folder. Usage: launcher_folder_test.sh PATH_TO_VESMO
set -euo pipefail
vesmo=$(realpath "$1")
source "$(dirname "$0")/process_checks.sh"
require_root "running the program as another user"
require_commands setpriv
make_scratch launcher-folder
chmod 755 "$work"
vesmo=$(program_for_user "$vesmo" "$work/bin")
holds_number() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'vesmo\.0\.lock'; }

# mode, owner of ~/.config/vesmo, then its mode afterwards and where vesmo0.ini is written.
rows=(
  "700 user 700 config"
  "777 user 755 config"
  "775 user 755 config"
  "730 user 710 config"
  "1777 user 1755 config"
  "777 root 777 start"
  "755 root 755 start"
)
n=0
for row in "${rows[@]}"; do
  read -r mode owner after written <<<"$row"
  n=$((n + 1))
  home=$work/$n/home start=$work/$n/start run=$work/$n/run
  mkdir -p "$home/.config/vesmo" "$start" "$run"
  chown -R 65534:65534 "$work/$n"
  [[ $owner == root ]] && chown 0:0 "$home/.config/vesmo"
  chmod "$mode" "$home/.config/vesmo"
  chmod 700 "$run"
  (cd "$start" && exec setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen \
    "$vesmo" --from-launcher) >"$work/$n/out" 2>"$work/$n/err" &
  pid=$!
  started "$pid"
  what="folder $mode of $owner"
  check "$what: the instance takes its number" wait_until 20 holds_number "$pid"
  wait_until 20 catches_signals "$pid" || true
  kill -TERM "$pid" || true
  check "$what: it ends" wait_until 10 process_ended "$pid"
  check "$what: the folder's mode is then $after" \
    test "$(stat -c %a "$home/.config/vesmo")" = "$after"
  if [[ $written == config ]]; then
    check "$what: the settings are written there" test -f "$home/.config/vesmo/vesmo0.ini"
  else
    check "$what: the settings are written where it was started" test -f "$start/vesmo0.ini"
    check "$what: nothing is written in that folder" test -z "$(ls -A "$home/.config/vesmo")"
    check "$what: the program says why" \
      grep -q "設定フォルダを使えないため.*ほかのユーザーのフォルダです" "$work/$n/err"
  fi
done

report
