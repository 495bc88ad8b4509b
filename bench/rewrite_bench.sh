#!/usr/bin/env bash
# The rewrite of a large data file against `cp` of it, and the peak memory at 1, 10 and 100 MB.
#
#   bash bench/rewrite_bench.sh [WORKDIR]        (default /tmp/zel-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/zel-bench}
mkdir -p "$work"

if [ ! -f build-release/libzel_run.a ]; then
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEL_TESTS=OFF >/dev/null
fi
cmake --build build-release -j 4 --target zel >/dev/null
driver="$work/rewrite_driver"
rooms=""
# Each room before the rooms it stands on.
for room in testing run edit store screen output lineedit search menu input input_method terminal desktop \
            console machine charset host; do
  rooms="$rooms build-release/libzel_$room.a"
done
g++ -std=c++20 -O2 -Isrc bench/rewrite_driver.cpp $rooms \
  $(pkg-config --libs ncursesw libpcre2-8 libacl) -lmigemo -pthread -o "$driver"

# The large data files of data_bench.py: comment lines with the items spread through them.
generate() {
  python3 -c 'import sys; sys.path.insert(0, "bench"); import data_bench; data_bench.generate(sys.argv[1], int(sys.argv[2]))' "$1" "$2"
}

best_of_3() {  # the fastest of three runs of "$@", in seconds
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N)
    best=$(python3 -c "t=$t1-$t0; b='$best'; print(min(t, float(b)) if b else t)")
  done
  printf '%.3f' "$best"
}

echo "| size | cp | cp + fsync | rewrite (copy, fsync, rename, reload) | of it the reload | rewrite / cp | rewrite / (cp + fsync) | without the reload / (cp + fsync) | peak memory |"
echo "|---|---|---|---|---|---|---|---|---|"
for mb in 1 10 100; do
  file="$work/rewrite-$mb.dat"
  generate "$file" "$mb"
  cat "$file" >/dev/null  # in the page cache for every contender
  cp_s=$(best_of_3 cp "$file" "$work/copy.dat")
  sync_s=$(best_of_3 dd if="$file" of="$work/copy.dat" bs=1M conv=fsync status=none)
  rm -f "$work/copy.dat"
  best=""; reload=""; rss=""
  for _ in 1 2 3; do
    generate "$file" "$mb"
    cat "$file" >/dev/null
    read -r state seconds load kb < <("$driver" "$file" remove)
    [ "$state" = ok ] || { echo "the rewrite failed on $file"; exit 1; }
    if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $seconds < $best else 1)"; then
      best=$seconds; reload=$load
    fi
    rss=$kb
  done
  python3 -c "
cp, sy, rw, rl = $cp_s, $sync_s, $best, $reload
print(f'| {$mb} MB | {cp:.3f} s | {sy:.3f} s | {rw:.3f} s | {rl:.3f} s | {rw / cp:.2f} | {rw / sy:.2f} | {(rw - rl) / sy:.2f} | {$rss / 1024:.1f} MB |')"
  rm -f "$file"
done
