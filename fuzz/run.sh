#!/bin/sh
# Builds the fuzz targets and runs each for a set time, all at once (one process each).
#
#   fuzz/run.sh SECONDS [TARGET ...]      e.g. fuzz/run.sh 600, fuzz/run.sh 60 fuzz_fields
#
# The seed corpora in fuzz/corpus/ are read, never written; what a run finds goes to
# build-fuzz/work/TARGET (the grown corpus), build-fuzz/artifacts/TARGET (inputs that crash
# or break a property) and build-fuzz/logs/TARGET.log. The exit status is 1 when this run found anything or a target
# did not run. ZEL_FUZZ_BUILD chooses another build directory.
set -eu

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET ...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEL_FUZZ_BUILD:-$root/build-fuzz}

# What the build needs; installed when root, else named.
"$root/scripts/need-packages.sh" clang libclang-rt-14-dev cmake make pkg-config libncurses-dev || exit 2

if [ $# -eq 0 ]; then
    set -- $(cd "$root/fuzz/targets" && ls *.cpp | sed 's/\.cpp$//')
fi

CXX=clang++ cmake -S "$root" -B "$build" -DZEL_FUZZ=ON -DZEL_TESTS=OFF -DZEL_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "$@"

# The longest input each target takes: data files with lines of 0 to 5,000 bytes, key and
# mouse bytes a terminal sends in one burst. The data-file targets take long inputs from the
# start (libFuzzer would otherwise grow them slowly), so that long lines are tried early.
options() {
    case "$1" in
        fuzz_read_data) echo -max_len=12000 -len_control=0 ;;
        fuzz_out_s) echo -max_len=20000 -len_control=0 ;;
        fuzz_fields) echo -max_len=2048 ;;
        *) echo -max_len=1024 ;;
    esac
}

# Only what this run finds counts: inputs an earlier run left in artifacts/ stay for a look.
mkdir -p "$build/logs"
started="$build/logs/started"
touch "$started"
# A target with an open finding (FUZZ_REPLAY_ONLY, named in fuzz/RESULTS.md) replays its corpus
# and looks for nothing new until the finding is mended.
for target in "$@"; do
    mkdir -p "$build/work/$target" "$build/artifacts/$target" "$root/fuzz/corpus/$target"
    limit="-max_total_time=$seconds"
    case " ${FUZZ_REPLAY_ONLY:-} " in *" $target "*) limit="-runs=0" ;; esac
    "$build/fuzz/$target" "$limit" $(options "$target") -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target/" \
        "$build/work/$target" "$root/fuzz/corpus/$target" \
        >"$build/logs/$target.log" 2>&1 &
done
wait || true

found=0
printf '%-16s %14s %10s %8s  %s\n' target executions "exec/s" corpus findings
for target in "$@"; do
    log="$build/logs/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    corpus=$(ls "$build/work/$target" | wc -l)
    new=$(find "$build/artifacts/$target" -type f -newer "$started")
    findings=$(printf '%s' "$new" | grep -c . || true)
    [ "$findings" -eq 0 ] || found=1
    [ -n "$runs" ] || found=1  # a target that never got going found nothing either
    printf '%-16s %14s %10s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "$corpus" "$findings"
    [ -z "$new" ] || printf '    %s\n' $new
done
exit $found
