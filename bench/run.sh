#!/usr/bin/env bash
# The benchmark suite: zel against dialog, whiptail and fzf on one 80x25 pseudo-terminal, and
# zel alone on large data files and on its search line. Installs what it needs, builds a release
# zel, prints Markdown.
#
#   bash bench/run.sh [WORKDIR]        (default /tmp/zel-bench)
#   ZEL_BASE=path/to/other/zel bash bench/run.sh   also times another build's first screen
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/zel-bench}

scripts/need-packages.sh dialog whiptail fzf python3 cmake g++ libncurses-dev pkg-config \
  libmigemo-dev libpcre2-dev cmigemo-common

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" >/dev/null
mkdir -p "$work"

echo "## Terminal: zel, dialog, whiptail, fzf ($(date -u +%F), $(nproc) cores, $(uname -m))"
python3 bench/terminal_bench.py build-release/zel "$work"
echo
echo "## Large data files"
python3 bench/data_bench.py build-release/zel "$work"
echo
echo "## Search line"
python3 bench/search_bench.py build-release/zel "$work" ${ZEL_BASE:+--base "$ZEL_BASE"}
if [ -x bench/rewrite_bench.sh ]; then
  echo
  echo "## Rewrite"
  bash bench/rewrite_bench.sh "$work"
fi
echo
echo "## Start-up with the desktop's input method"
python3 bench/input_method_bench.py build-release/zel "$work/input-method"
