#!/usr/bin/env python3
"""The search line of zel: key to repainted screen, peak memory, the first screen.

A full menu of 29 parents with 29 children each (option l), Japanese labels, on an 80x35
pseudo-terminal. After "/", each key typed into the search line (letters of romaji and of
commands, Backspace) is timed from the key to the first byte and to the last byte of the
screen's answer; medians over all keys. Once with the romaji dictionary, once without it
(ZEL_MIGEMO_DICT naming no file). Peak memory is read once the dictionary is loaded. The first
screen is timed for this zel and, when given, for another build (--base) in the same run.

Usage: search_bench.py ZEL_BINARY WORKDIR [--base OTHER_ZEL] [--runs N]
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bench  # noqa: E402
from terminal_bench import Session, median  # noqa: E402

terminal_bench.ROWS = 35
WORDS = ["ファイル", "設定", "検索", "編集", "表示", "今日", "送信", "受信", "ネットワーク",
         "プロセス", "ディスク", "メモリ", "ログ", "履歴", "圧縮", "展開", "印刷", "時計",
         "天気", "辞書", "翻訳", "写真", "音楽", "動画", "予定", "連絡", "計算", "地図", "日記"]
# Keys typed after "/": romaji, a command word, Backspace, a second word.
TYPED = [b"s", b"e", b"t", b"t", b"e", b"i", b"\x7f", b"\x7f", b"\x7f", b"\x7f", b"\x7f", b"\x7f",
         b"k", b"e", b"n", b"s", b"a", b"k", b"u", b" ", b"g", b"r", b"e", b"p"]


def write_menu(workdir):
    path = os.path.join(workdir, "search.dat")
    with open(path, "wb") as f:
        f.write("#検索のベンチマーク\r\n".encode("cp932"))
        for p in range(29):
            f.write(f"<{WORDS[p]}{p + 1:02d}> echo parent {p + 1} #\r\n".encode("cp932"))
            for c in range(29):
                word = WORDS[(p + c) % len(WORDS)]
                f.write(f"/<{word}の{c + 1:02d}> grep -rn {word} --color=auto\r\n"
                        .encode("cp932"))
    return path


def first_screen_ms(argv, env):
    s = Session(argv, env)
    try:
        start = time.monotonic()
        last = s.until_quiet()
        return (last - start) * 1000 if last else None
    finally:
        s.close()


def typing(argv, env):
    """Latencies of every typed key, and the peak memory afterwards."""
    s = Session(argv, env)
    try:
        s.until_quiet()
        s.send(b"/")
        s.until_quiet(last=s.read_some(1.0))
        time.sleep(1.0)  # the dictionary, when there is one, is loaded by now
        s.read_for(0.05)
        first, whole = [], []
        for key in TYPED:
            sent = time.monotonic()
            s.send(key)
            at = s.read_some(1.0)
            if at is None:
                continue
            last = s.until_quiet(last=at)
            first.append((at - sent) * 1000)
            whole.append((last - sent) * 1000)
        peak = s.peak_kib()
        s.send(b"\x1b")
        s.until_quiet()
        return first, whole, peak
    finally:
        s.close()


def search_env():
    """The environment every run of the search gets: a UTF-8 terminal, no desktop session."""
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def typing_table(what, argv, env, runs):
    """The typing figures with and without the dictionary, as a Markdown table."""
    print(f"| {what} | key to first byte (ms) |"
          " key to last byte (ms) | slowest key, last byte (ms) | peak memory (KiB, VmHWM) |")
    print("|---|---|---|---|---|")
    for name, extra in (("with the dictionary", {}),
                        ("without a dictionary", {"ZEL_MIGEMO_DICT": "/nonexistent/migemo-dict"})):
        first, whole, peaks = [], [], []
        for _ in range(runs):
            f, w, peak = typing(argv, dict(env, **extra))
            first += f
            whole += w
            peaks.append(peak)
        print(f"| {name} ({len(first)} keys) | {median(first):.2f} | {median(whole):.2f} |"
              f" {max(whole):.2f} | {median(peaks)} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("workdir")
    parser.add_argument("--base", help="another zel build whose first screen is timed too")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    menu = write_menu(args.workdir)
    env = search_env()
    argv = [os.path.abspath(args.zel), menu, "l"]
    typing_table("search line, 29 x 29 items, option l", argv, env, args.runs)

    print()
    print("| start to first full screen, 29 x 29 items (ms) | median of "
          f"{args.runs * 2} |")
    print("|---|---|")
    builds = [("this zel", os.path.abspath(args.zel))]
    if args.base:
        builds.append(("the other build", os.path.abspath(args.base)))
    times = {name: [] for name, _ in builds}
    for _ in range(args.runs * 2):  # in turns, so that the machine's load falls on both alike
        for name, binary in builds:
            times[name].append(first_screen_ms([binary, menu, "l"], env))
    for name, _ in builds:
        print(f"| {name} | {median(times[name]):.2f} |")


if __name__ == "__main__":
    main()
