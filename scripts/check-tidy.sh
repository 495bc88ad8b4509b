#!/usr/bin/env bash
# clang-tidy with the repo's .clang-tidy over every source file of src/, from the compile
# database of a clang build configured in BUILD; fails on any finding. Then the ratchet: each
# size limit lowered by one must catch some function, so that no limit stays above the largest
# function the code has and lets one grow unnoticed.
#
#   scripts/check-tidy.sh BUILD JOBS
set -euo pipefail
build=${1:?usage: scripts/check-tidy.sh BUILD JOBS}
jobs=${2:-2}
cd "$(dirname "$0")/.."
CXX=clang++ cmake -S . -B "$build" -DZEL_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

tidy_all() {
    # clang-tidy counts the warnings it left out of system headers on stderr: only findings shown.
    find src -name '*.cpp' -print0 | sort -z |
        xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet "$@" \
            2> >(grep -v '^[0-9]* warnings generated\.$' >&2)
}
tidy_all
echo "clang-tidy: no function past the limits of .clang-tidy"

# key in .clang-tidy, and the text of clang-tidy's note for a function past it
metrics=(
    "readability-function-size.LineThreshold|lines including whitespace and comments"
    "readability-function-size.StatementThreshold|statements (threshold"
    "readability-function-size.BranchThreshold|branches (threshold"
    "readability-function-size.ParameterThreshold|parameters (threshold"
    "readability-function-size.NestingThreshold|nesting level"
    "readability-function-size.VariableThreshold|variables (threshold"
    "readability-function-cognitive-complexity.Threshold|has cognitive complexity of"
)
limit_of() { sed -n "s/.*key: $1, value: \([0-9]*\).*/\1/p" .clang-tidy; }
lowered=()
for metric in "${metrics[@]}"; do
    key=${metric%%|*}
    lowered+=("{key: $key, value: $(($(limit_of "$key") - 1))}")
done
options=$(IFS=,; echo "${lowered[*]}")
findings=$(tidy_all --config="{Checks: '-*,readability-function-size,readability-function-cognitive-complexity', CheckOptions: [$options]}" 2>&1 || true)
stale=0
for metric in "${metrics[@]}"; do
    key=${metric%%|*}
    if ! grep -qF "${metric#*|}" <<<"$findings"; then
        echo "clang-tidy: no function reaches $key = $(limit_of "$key"): lower it to the largest the code has" >&2
        stale=1
    fi
done
[ "$stale" = 0 ] && echo "clang-tidy: every limit is the largest the code has"
exit "$stale"
