#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors and runs the whole suite through ctest; then
# runs the suite once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# VESMO_SKIP_SANITIZE=1 skips the second run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" display
build=${VESMO_BUILD_DIR:-$root/build}
VESMO_BUILD_DIR=$build "$root/scripts/build.sh" -DVESMO_WERROR=ON -DVESMO_SANITIZE=OFF
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

if [[ "${VESMO_SKIP_SANITIZE:-0}" != 1 ]]; then
  echo "== The suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
  asan_build=${build}-asan
  VESMO_BUILD_DIR=$asan_build VESMO_BUILD_TYPE=Debug "$root/scripts/build.sh" -DVESMO_WERROR=ON \
    -DVESMO_SANITIZE=ON -DVESMO_BUILD_BENCH=OFF
  # Leaks are checked by the soak run of the real program; Qt's own caches would drown them here.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$asan_build" && ctest --output-on-failure -j "$(nproc)" --timeout 900)
fi
