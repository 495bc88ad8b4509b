#!/usr/bin/env python3
"""zel against the floor and its peers, interleaved in one run on one 80x25 pseudo-terminal.

The floor (bench/floor.c) sends what zel sends and nothing more: zel's own first screen in one
write and, for each key, the bytes of zel's step, recorded from zel in this run. Whatever zel
costs above it is zel's own work. Each round runs every program once, in turn, on the same
menus: 13 items in ASCII, and 29 parents of 29 children each in Japanese (zel with option l;
the peers get the 29 parents). Medians of the rounds; zel's figures as ratios to the floor and
to the best peer. Start-up system calls are counted with strace -c.

With --zel-before, another zel build runs in the same rounds, and the bytes of its first screen
and of each step are compared with zel's byte for byte (a difference fails the run).

Usage: floor_bench.py ZEL WORKDIR [--zel-before ZEL] [--rounds N] [--steps N] [--idle S]
                      [--big-mb MB]
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import data_bench  # noqa: E402
import terminal_bench as tb  # noqa: E402

PEERS = ("dialog", "whiptail", "fzf", "peco", "smenu")


def write_menus(workdir):
    """The two menus: (name, zel file, zel options, peer labels)."""
    menus = []
    ascii_labels = [f"item{n:02d}" for n in range(1, 14)]
    path = os.path.join(workdir, "floor-13.dat")
    with open(path, "wb") as f:
        f.write(b"#Benchmark menu\r\n")
        for label in ascii_labels:
            f.write(f"{label} echo {label}\r\n".encode())
    menus.append(("13 items, ASCII", path, [], ascii_labels))
    japanese = [f"項目{n:02d}" for n in range(1, 30)]
    path = os.path.join(workdir, "floor-29x29.dat")
    with open(path, "wb") as f:
        f.write("#ベンチマークのメニュー\r\n".encode())
        for p, label in enumerate(japanese, 1):
            f.write(f"{label} echo {p}\r\n".encode())
            for c in range(1, 30):
                f.write(f"/子{p:02d}の{c:02d} echo {p} {c}\r\n".encode())
    menus.append(("29x29, Japanese", path, ["l"], japanese))
    return menus


def peer_commands(labels, items):
    menu_args = []
    for n, label in enumerate(labels, 1):
        menu_args += [str(n), label]
    return {
        "dialog": ["dialog", "--menu", "Benchmark menu", "24", "76", "20"] + menu_args,
        "whiptail": ["whiptail", "--menu", "Benchmark menu", "24", "76", "20"] + menu_args,
        "fzf": ["sh", "-c", f"exec fzf --no-mouse < '{items}'"],
        "peco": ["peco", items],
        "smenu": ["sh", "-c", f"exec smenu -c < '{items}'"],
    }


def record(argv, env, steps):
    """What a program sends: its first screen, then each step's bytes."""
    s = tb.Session(argv, env)
    try:
        s.until_quiet(shown=tb.LAST_ITEM)
        chunks = [bytes(s.received)]
        for _ in range(steps):
            before = len(s.received)
            s.send(s.down_key())
            first = s.read_some(1.0)
            if first is not None:
                s.until_quiet(last=first)
            chunks.append(bytes(s.received[before:]))
        s.send(tb.ENTER)
        s.wait_exit()
        return chunks
    finally:
        s.close()


def write_recording(path, chunks):
    with open(path, "wb") as f:
        for chunk in chunks:
            f.write(struct.pack("<I", len(chunk)) + chunk)


def start_up_calls(argv, env, workdir):
    """System calls from the start to the exit after the first screen (strace -f -c)."""
    out = os.path.join(workdir, "strace-c.txt")
    s = tb.Session(["strace", "-f", "-c", "-U", "calls", "-o", out] + argv, env)
    try:
        s.until_quiet(shown=tb.LAST_ITEM)
        s.send(tb.ENTER)
        s.wait_exit()
    finally:
        s.close()
    with open(out) as f:
        for line in f:
            if line.split()[-1:] == ["total"]:
                return int(line.split()[0])
    return None


def big_menu_costs(zel, workdir, megabytes, env, rounds):
    """What a big menu adds to zel's first screen, and what the same file adds to cat."""
    small = os.path.join(workdir, "floor-small.dat")
    data_bench.generate(small, 0)
    big = os.path.join(workdir, f"floor-{megabytes}mb.dat")
    if not os.path.exists(big) or os.path.getsize(big) < megabytes * 900_000:
        data_bench.generate(big, megabytes)

    def cat_ms(path):
        start = time.monotonic()
        subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
        return (time.monotonic() - start) * 1000

    zel_small, zel_big, cat_small, cat_big = [], [], [], []
    for _ in range(rounds):
        zel_small.append(data_bench.measure_zel(zel, small, env)["load_ms"])
        zel_big.append(data_bench.measure_zel(zel, big, env)["load_ms"])
        cat_small.append(cat_ms(small))
        cat_big.append(cat_ms(big))
    zel_adds = tb.median(zel_big) - tb.median(zel_small)
    cat_adds = tb.median(cat_big) - tb.median(cat_small)
    return zel_adds, cat_adds


KEYS = [
    ("first_screen_ms", "start to first full screen (ms)"),
    ("first_screen_late_ms", "the same, answers 100 ms late (ms)"),
    ("first_screen_unanswered_ms", "the same, never answered (ms)"),
    ("first_screen_bytes", "bytes of the first screen"),
    ("bytes_per_step", "bytes per step"),
    ("latency_ms", "key to screen, first byte (ms)"),
    ("idle_wakeups_per_s", "wake-ups a second while idle"),
    ("peak_kib", "peak memory (KiB, VmHWM)"),
    ("start_up_calls", "system calls, start to exit (strace -c)"),
]


def cell(v):
    if v is None:
        return "n/a"
    return f"{v:.2f}" if isinstance(v, float) else str(v)


def print_table(title, results):
    names = list(results)
    print(f"### {title}")
    print()
    print("| measure | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for key, text in KEYS:
        print(f"| {text} | " + " | ".join(cell(results[n].get(key)) for n in names) + " |")
    print()
    floor = results.get("floor", {})
    peers = {n: r for n, r in results.items() if n in PEERS}
    print("| measure | zel / floor | zel / best peer (best peer) |")
    print("|---|---|---|")
    for key, text in KEYS:
        zel = results["zel"].get(key)
        if zel is None:
            continue
        to_floor = f"{zel / floor[key]:.2f}" if floor.get(key) else "n/a"
        known = {n: r[key] for n, r in peers.items() if r.get(key) is not None}
        best = min(known, key=known.get) if known else None
        to_peer = f"{zel / known[best]:.2f} ({best} {cell(known[best])})" if best and known[best] else "n/a"
        print(f"| {text} | {to_floor} | {to_peer} |")
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("workdir")
    parser.add_argument("--zel-before")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--steps", type=int, default=10)
    parser.add_argument("--idle", type=float, default=1.0)
    parser.add_argument("--big-mb", type=int, default=100)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)

    floor = os.path.join(args.workdir, "floor")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor.c")
    subprocess.run(["cc", "-O2", "-o", floor, source], check=True)
    zel = os.path.abspath(args.zel)
    before = os.path.abspath(args.zel_before) if args.zel_before else None

    identical = True
    for title, menu, options, labels in write_menus(args.workdir):
        tb.LAST_ITEM = (labels[0].encode(),)
        items = os.path.join(args.workdir, "floor-items.txt")
        with open(items, "w") as f:
            f.write("\n".join(labels) + "\n")
        chunks = record([zel, menu] + options, env, args.steps)
        recording = os.path.join(args.workdir, "floor-recording.bin")
        write_recording(recording, chunks)
        if before:
            theirs = record([before, menu] + options, env, args.steps)
            same = theirs == chunks
            identical &= same
            print(f"{title}: first screen and {args.steps} steps byte for byte "
                  f"{'identical' if same else 'DIFFERENT'} to zel before", file=sys.stderr)
        programs = {"zel": [zel, menu] + options}
        if before:
            programs["zel before"] = [before, menu] + options
        programs["floor"] = [floor, recording]
        for name, argv in peer_commands(labels, items).items():
            if shutil.which(argv[0] if argv[0] != "sh" else name):
                programs[name] = argv
        runs = {name: [] for name in programs}
        for _ in range(args.rounds):
            for name, argv in programs.items():
                r = tb.measure(argv, env, args.idle, args.steps)
                r["first_screen_late_ms"] = tb.first_screen_ms(argv, env, 0.1)
                r["first_screen_unanswered_ms"] = tb.first_screen_ms(argv, env, None)
                runs[name].append(r)
        results = {name: {key: tb.median([r[key] for r in rs]) for key in rs[0]}
                   for name, rs in runs.items()}
        for name in ("zel", "zel before", "floor"):
            if name in programs:
                results[name]["start_up_calls"] = start_up_calls(programs[name], env, args.workdir)
        print_table(title, results)

    if args.big_mb:
        zel_adds, cat_adds = big_menu_costs(zel, args.workdir, args.big_mb, env,
                                            max(3, args.rounds // 4))
        print(f"A {args.big_mb} MB menu adds {zel_adds:.1f} ms to zel's first screen; the same "
              f"file adds {cat_adds:.1f} ms to cat: {zel_adds / cat_adds:.2f}x.")
        if before:
            before_adds, cat_again = big_menu_costs(before, args.workdir, args.big_mb, env,
                                                    max(3, args.rounds // 4))
            print(f"zel before: {before_adds:.1f} ms against cat's {cat_again:.1f} "
                  f"({before_adds / cat_again:.2f}x).")
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
