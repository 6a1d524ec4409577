#!/usr/bin/env bash
# Installs the Debian packages Vesmo needs to build, test and run. Usage: scripts/packages.sh [build|display]
set -euo pipefail

BUILD_PACKAGES=(cmake ninja-build g++ make pkg-config qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic
                fonts-dejavu-core libfontconfig-dev libharfbuzz-dev
                libgtest-dev libgmock-dev libbenchmark-dev libxcb1-dev iproute2 clang
                libclang-rt-14-dev valgrind)
DISPLAY_PACKAGES=(xvfb xauth x11-utils openbox tint2 trayer xdotool imagemagick x11-apps dbus-x11
                  # the desktops users run: a StatusNotifier tray over D-Bus, a Wayland session
                  dbus python3-dbus python3-gi weston xwayland qt6-wayland
                  # a real panel's tray: xfce4-panel under xfwm4
                  xfwm4 xfce4-panel
                  # the Debian package's checks
                  lintian appstream desktop-file-utils man-db
                  # the yardstick of bench/process/run.sh
                  gkrellm)

want=("${BUILD_PACKAGES[@]}")
if [[ "${1:-build}" == display ]]; then want+=("${DISPLAY_PACKAGES[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Vesmo needs these Debian packages; install them as root with:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
