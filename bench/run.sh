#!/usr/bin/env bash
# The benchmark suite: zel against the floor (bench/floor.c) and dialog, whiptail, fzf, peco and
# smenu on one 80x25 pseudo-terminal, and zel alone on large data files and on its search line.
# Installs what it needs (the peers too: only here, never for the tests), builds a release zel,
# prints Markdown.
#
#   bash bench/run.sh [WORKDIR]        (default /tmp/zel-bench)
#   ZEL_BASE=path/to/other/zel bash bench/run.sh   also runs another build beside it, comparing
#                                                  the bytes it sends byte for byte
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/zel-bench}

scripts/need-packages.sh dialog whiptail fzf peco smenu strace gcc python3 cmake g++ \
  libncurses-dev pkg-config libmigemo-dev libpcre2-dev libacl1-dev cmigemo-common

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" >/dev/null
mkdir -p "$work"

echo "## At the floor: zel, the floor and five peers, interleaved ($(date -u +%F), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 bench/floor_bench.py build-release/zel "$work" ${ZEL_BASE:+--zel-before "$ZEL_BASE"}
echo
echo "## Terminal: zel, dialog, whiptail, fzf ($(date -u +%F), $(nproc) cores, $(uname -m))"
python3 bench/terminal_bench.py build-release/zel "$work"
echo
echo "## Large data files"
python3 bench/data_bench.py build-release/zel "$work"
echo
echo "## Search line"
python3 bench/search_bench.py build-release/zel "$work" ${ZEL_BASE:+--base "$ZEL_BASE"}
python3 bench/chained_search_bench.py build-release/zel "$work"
if [ -x bench/rewrite_bench.sh ]; then
  echo
  echo "## Rewrite"
  bash bench/rewrite_bench.sh "$work"
fi
echo
echo "## Start-up with the desktop's input method"
python3 bench/input_method_bench.py build-release/zel "$work/input-method"
