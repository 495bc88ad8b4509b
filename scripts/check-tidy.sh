#!/usr/bin/env bash
# clang-tidy with the repo's .clang-tidy over every source file of src/, from the compile
# database of a clang build configured in BUILD; fails on any finding.
#
#   scripts/check-tidy.sh BUILD JOBS
set -euo pipefail
build=${1:?usage: scripts/check-tidy.sh BUILD JOBS}
jobs=${2:-2}
cd "$(dirname "$0")/.."
CXX=clang++ cmake -S . -B "$build" -DZEL_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# clang-tidy counts the warnings it left out of system headers on stderr: only findings shown.
find src -name '*.cpp' -print0 | sort -z |
    xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2> >(grep -v '^[0-9]* warnings generated\.$' >&2)
echo "clang-tidy: no function past the limits of .clang-tidy"
