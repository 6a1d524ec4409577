#!/bin/bash
# The Debian package as built by cpack: lintian finds no errors, its AppStream file and desktop
# entry validate, the desktop entry has one main category, no maintainer script runs ldconfig;
# unpacked, the program answers --help and --version and, started by the desktop entry's own
# command line, keeps its settings in $XDG_CONFIG_HOME/vesmo (made, mode 700).
# Usage: package_test.sh BUILD_DIR. Exit 77 (skipped) without the Debian tools.
set -u
BUILD=$1
SKIP=77
for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done
DIR=$(mktemp -d /tmp/vesmo-package-test.XXXXXX)
PID=
cleanup() {
    [[ -n $PID ]] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
    rm -rf "$DIR"
}
trap cleanup EXIT
FAILED=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; FAILED=1; }
wait_for() {
    local tries=$(($1 * 10)); shift
    while ((tries-- > 0)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

(cd "$BUILD" && cpack -G DEB -B "$DIR/out" >"$DIR/cpack.log" 2>&1) ||
    { cat "$DIR/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$DIR"/out/vesmo_*.deb)
echo "package: $(basename "$deb")"

if lintian --fail-on error "$deb" >"$DIR/lintian.log" 2>&1; then pass "lintian finds no errors"
else fail "lintian: $(grep '^E:' "$DIR/lintian.log" | tr '\n' ' ')"; fi
grep '^[EW]:' "$DIR/lintian.log"

dpkg-deb -x "$deb" "$DIR/root"
dpkg-deb -e "$deb" "$DIR/control"
if grep -qs ldconfig "$DIR"/control/postinst "$DIR"/control/postrm "$DIR"/control/triggers; then
    fail "a maintainer script runs ldconfig"; else pass "no ldconfig for the private module"; fi
[[ -s $DIR/root/usr/share/doc/vesmo/copyright ]] && pass "copyright file" || fail "no copyright"
[[ -s $DIR/root/usr/share/man/man1/vesmo.1.gz ]] && pass "manual page in section 1" ||
    fail "no manual page"
# zcat(1) reads the manual page as man would; groff's own check needs man-db.
if command -v man >/dev/null; then
    warnings=$(man --warnings -l "$DIR/root/usr/share/man/man1/vesmo.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] && pass "the manual page formats cleanly" || fail "man: $warnings"
fi

metainfo=$(ls "$DIR"/root/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
if [[ -n $metainfo ]] && appstreamcli validate --no-net --strict "$metainfo" >"$DIR/as.log" 2>&1
then pass "appstreamcli accepts $(basename "$metainfo")"; else fail "appstream: $(cat "$DIR/as.log")"; fi

desktop=$DIR/root/usr/share/applications/vesmo.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $out ]]; then pass "desktop entry validates"
else fail "desktop-file-validate: $out"; fi
main_categories="AudioVideo Audio Video Development Education Game Graphics Network Office Science Settings System Utility"
count=0
for c in $(sed -n 's/^Categories=//p' "$desktop" | tr ';' ' '); do
    [[ " $main_categories " == *" $c "* ]] && count=$((count + 1))
done
((count == 1)) && pass "one main category" || fail "$count main categories"

# The unpacked program, as installed: the module and help page are found from its own folder.
vesmo=$DIR/root/usr/bin/vesmo
out=$(env -i PATH=/usr/bin:/bin "$vesmo" --version 2>&1)
[[ $out == "Vesmo "* ]] && pass "--version: $out" || fail "--version: $out"
env -i PATH=/usr/bin:/bin "$vesmo" --help 2>&1 | grep -q '^使い方' && pass "--help" || fail "--help"

# The desktop entry's own command line, started where a launcher might start it.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
read -r -a command <<<"$exec_line"
[[ ${command[0]} == vesmo ]] || fail "the desktop entry starts ${command[0]}"
command[0]=$vesmo
mkdir -p "$DIR/launcher-start" "$DIR/home" "$DIR/xdg"
chmod 700 "$DIR/xdg"
(cd "$DIR/launcher-start" && exec env -i PATH=/usr/bin:/bin HOME="$DIR/home" \
    XDG_CONFIG_HOME="$DIR/home/cfg" XDG_RUNTIME_DIR="$DIR/xdg" QT_QPA_PLATFORM=offscreen \
    "${command[@]}" >"$DIR/run.log" 2>&1) &
PID=$!
folder=$DIR/home/cfg/vesmo
wait_for 20 test -d "$folder" || fail "no settings folder $folder"
# Once it holds its instance number it has read its settings; then end it as a session does.
wait_for 20 sh -c "ls -l /proc/$PID/fd | grep -q 'vesmo\.0\.lock'" || fail "no instance number taken"
kill -TERM "$PID"
wait_for 20 test -f "$folder/vesmo0.ini" && pass "the settings file is in \$XDG_CONFIG_HOME/vesmo" ||
    fail "no $folder/vesmo0.ini: $(cat "$DIR/run.log")"
wait "$PID" 2>/dev/null
PID=
mode=$(stat -c %a "$folder" 2>/dev/null)
[[ $mode == 700 ]] && pass "the folder is made with mode 700" || fail "folder mode $mode"
[[ -z $(ls -A "$DIR/launcher-start") ]] && pass "nothing written where the launcher started it" ||
    fail "written in the start folder: $(ls -A "$DIR/launcher-start")"

((FAILED == 0)) && echo PASS || exit 1
