#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors and runs the whole suite through ctest; then
# runs the suite once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# The first run includes the ten-minute soak of the real program under valgrind (it runs beside
# the other tests); VESMO_SKIP_SOAK=1 leaves it out, VESMO_SKIP_SANITIZE=1 skips the second run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" display
build=${VESMO_BUILD_DIR:-$root/build}
VESMO_BUILD_DIR=$build "$root/scripts/build.sh" -DVESMO_WERROR=ON -DVESMO_SANITIZE=OFF \
  -DVESMO_BUILD_TESTS=ON -DVESMO_BUILD_BENCH=ON
soak_filter=()
[[ "${VESMO_SKIP_SOAK:-0}" == 1 ]] && soak_filter=(-LE soak)
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 1500 "${soak_filter[@]}")

if [[ "${VESMO_SKIP_SANITIZE:-0}" != 1 ]]; then
  echo "== The suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
  asan_build=${build}-asan
  VESMO_BUILD_DIR=$asan_build VESMO_BUILD_TYPE=Debug "$root/scripts/build.sh" -DVESMO_WERROR=ON \
    -DVESMO_SANITIZE=ON -DVESMO_BUILD_BENCH=OFF
  # Leaks are checked by the soak run of the real program; Qt's own caches would drown them here.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # valgrind cannot run a sanitized program: the soak runs belong to the first run. The package
  # check wants the release build's hardening, which a sanitized build leaves out.
  (cd "$asan_build" && ctest --output-on-failure -j "$(nproc)" --timeout 900 -LE 'soak|memcheck' \
    -E '^debian_package$')
fi
