#!/usr/bin/env bash
# Installs the Debian packages Vesmo needs. Usage: scripts/packages.sh [run|build|display]
#   run      building and running the program, and the virtual display scripts/run.sh starts
#   build    building, and the test and benchmark tools of the headless suite
#   display  build, and what the real-display, desktop and package tests run
set -euo pipefail

# What building the program itself needs.
PROGRAM_PACKAGES=(cmake ninja-build g++ make pkg-config qt6-base-dev qt6-translations-l10n
                  fonts-ipafont-gothic fonts-dejavu-core libxcb1-dev
                  libsqlite3-dev)
# A display of its own for scripts/run.sh where there is none: Xvfb, a window manager, a tray, a
# screenshot.
RUN_PACKAGES=("${PROGRAM_PACKAGES[@]}" xvfb xauth x11-utils openbox tint2 imagemagick)
BUILD_PACKAGES=("${PROGRAM_PACKAGES[@]}"
                libgtest-dev libgmock-dev libbenchmark-dev iproute2 clang libclang-rt-14-dev valgrind)
DISPLAY_PACKAGES=(xvfb xauth x11-utils openbox tint2 trayer xdotool imagemagick x11-apps dbus-x11
                  # the desktops users run: a StatusNotifier tray over D-Bus, a Wayland session
                  dbus python3-dbus python3-gi weston xwayland qt6-wayland
                  # real panels' trays: xfce4-panel under xfwm4, waybar under sway (with grim)
                  xfwm4 xfce4-panel sway waybar grim
                  # KWin with its usual frame, and Plasma's shell with its system tray
                  kwin-x11 kwin-style-breeze plasma-workspace plasma-desktop
                  # gnome-shell, headless, with the AppIndicator extension's tray
                  gnome-shell gnome-shell-extension-appindicator
                  # the Debian package's checks
                  lintian appstream desktop-file-utils man-db
                  # the yardstick of bench/process/run.sh
                  gkrellm)

case "${1:-build}" in
  run) want=("${RUN_PACKAGES[@]}") ;;
  build) want=("${BUILD_PACKAGES[@]}") ;;
  display) want=("${BUILD_PACKAGES[@]}" "${DISPLAY_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|build|display]" >&2; exit 2 ;;
esac

# A package whose files are all in place counts, also while its triggers still wait (another apt
# may be running them right now); one that is unpacked or half-configured is not usable yet.
missing_packages() {
  local p
  missing=()
  for p in "${want[@]}"; do
    case $(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null) in
      installed | triggers-pending | triggers-awaited) ;;
      *) missing+=("$p") ;;
    esac
  done
}

missing_packages
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Vesmo needs these Debian packages; install them as root with:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# While another apt or dpkg holds its lock, wait for it (up to ten minutes) instead of failing.
apt=(apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
"${apt[@]}" update -qq
install() { "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
if ! install; then
  # A dpkg run that was cut short leaves packages half-configured, and apt refuses to go on until
  # they are configured; those of a run still going are finished by the time its lock is free.
  echo "apt-get failed; configuring what an earlier dpkg run left half-done, then trying again" >&2
  dpkg --configure -a
  missing_packages
  [[ ${#missing[@]} -eq 0 ]] || install
fi
