#!/usr/bin/env python3
"""The search line of zel over a tree of chained menus: key to repainted screen, peak memory.

The menu of search_bench.py (29 parents of 29 children, option l) whose first child under each
of the first 19 parents chains to a file of its own, each again 29 x 29 items: 20 files, 16820
items. The keys typed after "/" are those of search_bench.py; the chained files are read
beside the first screen of the search, so the keys are typed after a second's pause, as there.

Usage: chained_search_bench.py ZEL_BINARY WORKDIR [--runs N]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import search_bench  # noqa: E402
from search_bench import WORDS  # noqa: E402

CHAINED = 19


def write_file(path, chains):
    with open(path, "wb") as f:
        f.write("#検索のベンチマーク\r\n".encode("cp932"))
        for p in range(29):
            f.write(f"<{WORDS[p]}{p + 1:02d}> echo parent {p + 1} #\r\n".encode("cp932"))
            for c in range(29):
                word = WORDS[(p + c) % len(WORDS)]
                if c == 0 and p < chains:
                    f.write(f"/<{word}へ> ?tree{p + 1:02d}.dat\r\n".encode("cp932"))
                    continue
                f.write(f"/<{word}の{c + 1:02d}> grep -rn {word} --color=auto\r\n"
                        .encode("cp932"))


def write_tree(workdir):
    for k in range(1, CHAINED + 1):
        write_file(os.path.join(workdir, f"tree{k:02d}.dat"), 0)
    path = os.path.join(workdir, "tree.dat")
    write_file(path, CHAINED)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("workdir")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    menu = write_tree(args.workdir)
    argv = [os.path.abspath(args.zel), menu, "l"]
    search_bench.terminal_bench.ROWS = 35
    search_bench.typing_table("search line, tree of 20 files of 29 x 29 items, option l", argv,
                              search_bench.search_env(), args.runs)


if __name__ == "__main__":
    main()
