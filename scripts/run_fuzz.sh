#!/bin/sh
# Fuzzes one reader for a bounded time with a clang build of its own.
#   scripts/run_fuzz.sh [build folder] [seconds] [profile|face|lease|rtnl]
#   profile: the settings file reader and writer; face: the face cutter of the program's texts;
#   lease: the DHCP lease file parsers; rtnl: rtnetlink replies up to the adapter chain.
# Inputs that libFuzzer finds go to <build folder>/new_inputs-<target>; a crash input is saved
# there too. Keep the settings ones worth keeping (after fixing what they show) in
# tests/settings/fuzz_corpus/, the lease ones in tests/linux/fuzz_corpus/. Face inputs are
# derived from the system's fonts and rtnetlink ones from this machine's kernel, so none are kept.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build-fuzz"}
seconds=${2:-20}
target=${3:-profile}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ is not installed: nothing to fuzz with" >&2
    exit 0
fi

generator=
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# shellcheck disable=SC2086
cmake -S "$source_dir" -B "$build_dir" $generator -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVESMO_FUZZ=ON -DVESMO_WITH_QT=OFF -DVESMO_BUILD_BENCH=OFF \
    >"$build_dir.configure.log" 2>&1 || { cat "$build_dir.configure.log" >&2; exit 1; }

new_inputs="$build_dir/new_inputs-$target"
options=
mkdir -p "$new_inputs"
case $target in
profile)
    cmake --build "$build_dir" --target settings_profile_fuzzer -j 8
    fuzzer=$(find "$build_dir" -type f -name settings_profile_fuzzer -perm -u+x | head -n 1)
    seeds="$source_dir/tests/settings/fuzz_corpus"
    ;;
face)
    cmake --build "$build_dir" --target face_subset_fuzzer face_fuzz_seeds -j 8
    fuzzer=$(find "$build_dir" -type f -name face_subset_fuzzer -perm -u+x | head -n 1)
    seeds="$build_dir/face_seeds"
    mkdir -p "$seeds"
    "$(find "$build_dir" -type f -name face_fuzz_seeds -perm -u+x | head -n 1)" "$seeds" \
        /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    ;;
lease)
    cmake --build "$build_dir" --target lease_parsers_fuzzer -j 8
    fuzzer=$(find "$build_dir" -type f -name lease_parsers_fuzzer -perm -u+x | head -n 1)
    seeds="$source_dir/tests/linux/fuzz_corpus"
    options="-dict=$source_dir/tests/linux/fuzz/lease.dict"
    ;;
rtnl)
    cmake --build "$build_dir" --target rtnl_reply_fuzzer rtnl_fuzz_seeds -j 8
    fuzzer=$(find "$build_dir" -type f -name rtnl_reply_fuzzer -perm -u+x | head -n 1)
    seeds="$build_dir/rtnl_seeds"
    mkdir -p "$seeds"
    "$(find "$build_dir" -type f -name rtnl_fuzz_seeds -perm -u+x | head -n 1)" "$seeds"
    ;;
*)
    echo "run_fuzz.sh: unknown target $target (profile, face, lease or rtnl)" >&2
    exit 2
    ;;
esac
cd "$new_inputs"
# Undefined behaviour (a signed overflow) ends the run like a crash, instead of a line in the log.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# shellcheck disable=SC2086
exec "$fuzzer" $options -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$new_inputs/" "$new_inputs" "$seeds"
