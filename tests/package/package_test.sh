#!/bin/bash
# The Debian package as built by cpack: lintian finds no errors and, at --pedantic, no missing
# hardening flag; the copyright file and AppStream give the GPL-3.0-or-later; its AppStream file
# and desktop entry validate, the desktop entry has one main category, no maintainer script runs ldconfig;
# unpacked, the program answers --help and --version and, started by the desktop entry's own
# command line, keeps its settings in $XDG_CONFIG_HOME/vesmo (made, mode 700).
# Usage: package_test.sh BUILD_DIR. Exit 77 (skipped) without the Debian tools.
set -u
BUILD=$1
source "$(dirname "$0")/../support/script_prelude.sh"
require_commands cpack dpkg-deb lintian appstreamcli desktop-file-validate
make_scratch package-test
FAILED=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; FAILED=1; }

(cd "$BUILD" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/out/vesmo_*.deb)
echo "package: $(basename "$deb")"

if lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then pass "lintian finds no errors"
else fail "lintian: $(grep '^E:' "$work/lintian.log" | tr '\n' ' ')"; fi
grep '^[EW]:' "$work/lintian.log"
# Every tag, down to the pedantic and informational ones: none says a hardening flag is missing.
lintian --pedantic --display-info "$deb" >"$work/lintian-all.log" 2>&1
hardening=$(grep -E '^[EWIP]: .*hardening-' "$work/lintian-all.log")
[[ -z $hardening ]] && pass "lintian --pedantic shows no hardening tag" ||
    fail "lintian: $(tr '\n' ' ' <<<"$hardening")"

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
if grep -qs ldconfig "$work"/control/postinst "$work"/control/postrm "$work"/control/triggers; then
    fail "a maintainer script runs ldconfig"; else pass "no ldconfig for the private module"; fi
# The shared-library scan names what the program links, the usage history's SQLite among it.
depends=$(sed -n 's/^Depends: //p' "$work/control/control")
[[ $depends == *libsqlite3-0* && $depends == *fonts-ipafont-gothic* ]] && pass "depends on SQLite and the font" ||
    fail "Depends: $depends"
[[ -s $work/root/usr/share/doc/vesmo/copyright ]] && pass "copyright file" || fail "no copyright"
grep -q '^License: GPL-3.0+$' "$work/root/usr/share/doc/vesmo/copyright" &&
    grep -q '/usr/share/common-licenses/GPL-3' "$work/root/usr/share/doc/vesmo/copyright" &&
    pass "the copyright file gives the GPL-3.0-or-later" || fail "the copyright file names no GPL-3.0+"
[[ -s $work/root/usr/share/man/man1/vesmo.1.gz ]] && pass "manual page in section 1" ||
    fail "no manual page"
# zcat(1) reads the manual page as man would; groff's own check needs man-db.
if command -v man >/dev/null; then
    warnings=$(man --warnings -l "$work/root/usr/share/man/man1/vesmo.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] && pass "the manual page formats cleanly" || fail "man: $warnings"
fi

metainfo=$(ls "$work"/root/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
if [[ -n $metainfo ]] && appstreamcli validate --no-net --strict "$metainfo" >"$work/as.log" 2>&1
then pass "appstreamcli accepts $(basename "$metainfo")"; else fail "appstream: $(cat "$work/as.log")"; fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" &&
    pass "AppStream names the GPL-3.0-or-later" || fail "AppStream's project_license is not GPL-3.0-or-later"

desktop=$work/root/usr/share/applications/vesmo.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]]; then pass "desktop entry validates"
else fail "desktop-file-validate: $out"; fi
main_categories="AudioVideo Audio Video Development Education Game Graphics Network Office Science Settings System Utility"
count=0
for c in $(sed -n 's/^Categories=//p' "$desktop" | tr ';' ' '); do
    [[ " $main_categories " == *" $c "* ]] && count=$((count + 1))
done
((count == 1)) && pass "one main category" || fail "$count main categories"

# The unpacked program, as installed: the module and help page are found from its own folder.
vesmo=$work/root/usr/bin/vesmo
out=$(env -i PATH=/usr/bin:/bin "$vesmo" --version 2>&1)
[[ $out == "Vesmo "* ]] && pass "--version: $out" || fail "--version: $out"
env -i PATH=/usr/bin:/bin "$vesmo" --help 2>&1 | grep -q '^使い方' && pass "--help" || fail "--help"

# The desktop entry's own command line, started where a launcher might start it.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r -a command <<<"$exec_line"
[[ ${command[0]} == vesmo ]] || fail "the desktop entry starts ${command[0]}"
command[0]=$vesmo
mkdir -p "$work/launcher-start" "$work/home" "$work/xdg"
chmod 700 "$work/xdg"
(cd "$work/launcher-start" && exec env -i PATH=/usr/bin:/bin HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/cfg" XDG_RUNTIME_DIR="$work/xdg" QT_QPA_PLATFORM=offscreen \
    "${command[@]}" >"$work/run.log" 2>&1) &
PID=$!
started "$PID"
folder=$work/home/cfg/vesmo
wait_until 20 test -d "$folder" || fail "no settings folder $folder"
# Once it holds its instance number it has read its settings; then end it as a session does.
wait_until 20 sh -c "ls -l /proc/$PID/fd | grep -q 'vesmo\.0\.lock'" || fail "no instance number taken"
kill -TERM "$PID"
wait_until 20 test -f "$folder/vesmo0.ini" && pass "the settings file is in \$XDG_CONFIG_HOME/vesmo" ||
    fail "no $folder/vesmo0.ini: $(cat "$work/run.log")"
wait "$PID" 2>/dev/null
mode=$(stat -c %a "$folder" 2>/dev/null)
[[ $mode == 700 ]] && pass "the folder is made with mode 700" || fail "folder mode $mode"
[[ -z $(ls -A "$work/launcher-start") ]] && pass "nothing written where the launcher started it" ||
    fail "written in the start folder: $(ls -A "$work/launcher-start")"

((FAILED == 0)) && echo PASS || exit 1
