#!/usr/bin/env bash
# Sets everything up and starts the monitor. Without a display it starts a virtual one with a
# window manager and a tray host, runs the monitor for about 15 seconds and saves a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Only what running needs: the program without its tests and benchmarks.
"$root/scripts/packages.sh" run
"$root/scripts/build.sh" -DVESMO_BUILD_TESTS=OFF -DVESMO_BUILD_BENCH=OFF
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$root/build/bin/vesmo" "$@"
fi

work=$(mktemp -d /tmp/vesmo-run.XXXXXX)
source "$root/scripts/virtual_display.sh"
start_virtual_display "$work"
cd "$work"
"$root/build/bin/vesmo" "$@" &
vesmo_pid=$!
sleep 15
shot="$work/vesmo-screenshot.png"
import -window root "$shot"
kill "$vesmo_pid" 2>/dev/null || true
wait "$vesmo_pid" 2>/dev/null || true
stop_virtual_display
echo "Screenshot: $shot"
