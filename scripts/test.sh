#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors and runs the whole suite through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/packages.sh" display
"$root/scripts/build.sh" -DVESMO_WERROR=ON
cd "${VESMO_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
