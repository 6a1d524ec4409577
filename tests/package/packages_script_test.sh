#!/bin/bash
# scripts/packages.sh against a dpkg of the test's own: a package whose triggers still wait (as
# while another apt runs them) counts as installed; one left half-configured or unpacked does not,
# and is named in the apt-get line an ordinary user is given. Usage: packages_script_test.sh.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../support/script_prelude.sh"
require_commands setpriv
make_scratch packages-test
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/bin"
chmod 755 "$work" "$work/bin"
# dpkg-query -W -f=FORMAT PACKAGE: the status from $work/status (lines "package status"), as
# ${Status} ("install ok STATUS") or ${db:Status-Status} ("STATUS"); every other package installed.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/bash
format=${2#-f=} package=$3
status=$(awk -v p="$package" '$1 == p {print $2}' "${0%/bin/*}/status")
status=${status:-installed}
[[ $format == *db:Status-Status* ]] && echo -n "$status" || echo -n "install ok $status"
FAKE
chmod 755 "$work/bin/dpkg-query"
run() {  # as an ordinary user, who gets the line to run instead of an install
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$work/bin:/usr/bin:/bin" \
        bash "$vesmo_root/scripts/packages.sh" "$@"
}

printf 'cmake triggers-pending\nqt6-base-dev triggers-awaited\n' >"$work/status"
chmod 644 "$work/status"
out=$(run run 2>&1); rc=$?
((rc == 0)) || fail "packages whose triggers wait count as missing (exit $rc): $out"
echo "PASS: a package whose triggers still wait counts as installed"

printf 'cmake half-configured\nxvfb unpacked\ntint2 triggers-pending\n' >"$work/status"
out=$(run run 2>&1); rc=$?
((rc == 1)) || fail "half-configured packages are taken as installed (exit $rc): $out"
line=$(grep 'apt-get install' <<<"$out")
[[ " $line " == *" cmake "* && " $line " == *" xvfb "* && " $line " != *" tint2 "* ]] ||
    fail "the apt-get line is not the half-done packages alone: $line"
echo "PASS: half-configured and unpacked packages are to be installed, the rest are not"

# The run set is what running needs: no test tools.
printf '' >"$work/status"
for p in $(printf 'libgtest-dev valgrind lintian gkrellm weston'); do
    printf '%s not-installed\n' "$p" >>"$work/status"
done
out=$(run run 2>&1); rc=$?
((rc == 0)) || fail "the run set wants test tools: $out"
echo "PASS: the run set leaves the test tools out"
out=$(run display 2>&1)
grep -q 'libgtest-dev' <<<"$out" || fail "the display set does not want the test tools: $out"
echo PASS
