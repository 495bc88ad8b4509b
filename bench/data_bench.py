#!/usr/bin/env python3
"""zel on large data files: load (start to first full screen), output (Enter to exit, the
chosen line being the file's last item) and peak memory, on generated files of 1, 10 and
100 MB made mostly of comment lines with the 20 items spread through them; `cp` of the same
file for scale. Then the same menu with Japanese titles and labels, its comment lines as they
are or in Japanese too, once in Shift-JIS and once in UTF-8 (the same lines; the UTF-8 file is
larger), loaded by turns, best of RUNS each, with the ratio.

Usage: data_bench.py ZEL_BINARY WORKDIR [--sizes 1,10,100] [--runs 5]
"""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bench as tb  # noqa: E402


def generate(path, megabytes):
    """Comment lines (a blank first), with 20 parents, each with two children, spread evenly."""
    size = megabytes * 1000 * 1000
    comment = b" " + b"x" * 77 + b"\r\n"
    per_item = size // 20
    with open(path, "wb") as f:
        f.write(b"#Large menu\r\n")
        for n in range(1, 21):
            f.write(b"item%02d echo item%02d\r\n" % (n, n))
            f.write(b"/child%02da echo a\r\n/child%02db echo b\r\n" % (n, n))
            f.write(comment * (per_item // len(comment)))
    return os.path.getsize(path)


def generate_japanese(path, megabytes, encoding, japanese_comments):
    """The menu of generate() with Japanese titles and labels, its comment lines as they are
    or in Japanese too: as many lines for either encoding as the size in Shift-JIS takes."""
    size = megabytes * 1000 * 1000
    if japanese_comments:
        comment = " これはコメントの行です、読み飛ばされます。" + "x" * 36 + "\r\n"
    else:
        comment = " " + "x" * 77 + "\r\n"
    per_item = size // 20
    count = per_item // len(comment.encode("cp932"))
    comment = comment.encode(encoding)
    with open(path, "wb") as f:
        f.write("#大きなメニュー\r\n".encode(encoding))
        for n in range(1, 21):
            f.write(f"項目{n:02d} echo 項目{n:02d}\r\n".encode(encoding))
            f.write(f"/子{n:02d}あ echo あ\r\n/子{n:02d}い echo い\r\n".encode(encoding))
            f.write(comment * count)
    return os.path.getsize(path)


def cp_seconds(path, runs=3):
    best = None
    for _ in range(runs):
        target = path + ".copy"
        start = time.monotonic()
        shutil.copyfile(path, target)
        os.sync()
        took = time.monotonic() - start
        os.remove(target)
        best = took if best is None else min(best, took)
    return best


def measure_zel(zel, path, env):
    # p20: the cursor starts on the last parent, whose line lies near the end of the file.
    s = tb.Session([zel, path, "p20"], env)
    try:
        start = time.monotonic()
        last = s.until_quiet(limit=60.0)
        peak = s.peak_kib()
        sent = time.monotonic()
        s.send(tb.ENTER)
        exited = s.wait_exit(limit=60.0)
        return {
            "load_ms": (last - start) * 1000 if last else None,
            "output_ms": (exited - sent) * 1000 if exited else None,
            "peak_kib": peak,
        }
    finally:
        s.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("workdir")
    parser.add_argument("--sizes", default="1,10,100")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")

    print("| file | bytes | zel load, to first screen (ms) | zel output, Enter to exit (ms) "
          "| zel peak memory (KiB) | cp (ms) |")
    print("|---|---|---|---|---|---|")
    for mb in (int(x) for x in args.sizes.split(",")):
        path = os.path.join(args.workdir, f"large{mb}.dat")
        size = generate(path, mb)
        z = measure_zel(os.path.abspath(args.zel), path, env)
        cp = cp_seconds(path) * 1000
        cells = [f"{mb} MB", str(size)] + [
            "n/a" if z[k] is None else f"{z[k]:.1f}" for k in ("load_ms", "output_ms")
        ] + [str(z["peak_kib"]), f"{cp:.1f}"]
        print("| " + " | ".join(cells) + " |")
        os.remove(path)

    print()
    print("| file | comments | Shift-JIS bytes | UTF-8 bytes | load Shift-JIS (ms) "
          "| load UTF-8 (ms) | UTF-8 / Shift-JIS | peak Shift-JIS (KiB) | peak UTF-8 (KiB) |")
    print("|---|---|---|---|---|---|---|---|---|")
    sizes_and_comments = [(int(x), japanese) for x in args.sizes.split(",")
                          for japanese in (False, True)]
    for mb, japanese in sizes_and_comments:
        paths = {e: os.path.join(args.workdir, f"japanese{mb}.{e}.dat") for e in ("cp932", "utf-8")}
        sizes = {e: generate_japanese(p, mb, e, japanese) for e, p in paths.items()}
        best = {e: None for e in paths}
        peak = {e: 0 for e in paths}
        # By turns, so that both see the same load of the machine.
        for _ in range(args.runs):
            for e, p in paths.items():
                z = measure_zel(os.path.abspath(args.zel), p, env)
                if z["load_ms"] is not None and (best[e] is None or z["load_ms"] < best[e]):
                    best[e] = z["load_ms"]
                peak[e] = max(peak[e], z["peak_kib"] or 0)
        ratio = best["utf-8"] / best["cp932"] if best["utf-8"] and best["cp932"] else None
        cells = [f"{mb} MB", "Japanese" if japanese else "ASCII",
                 str(sizes["cp932"]), str(sizes["utf-8"]),
                 f"{best['cp932']:.1f}", f"{best['utf-8']:.1f}",
                 "n/a" if ratio is None else f"{ratio:.2f}", str(peak["cp932"]), str(peak["utf-8"])]
        print("| " + " | ".join(cells) + " |")
        for p in paths.values():
            os.remove(p)


if __name__ == "__main__":
    main()
