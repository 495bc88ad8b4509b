#!/usr/bin/env python3
"""Start-up of zel with and without the desktop's input method.

zel runs on an 80x25 pseudo-terminal three ways: without a graphical session, and with DISPLAY
set, XMODIFIERS naming IBus, and a stand-in IBus (on mozc) and session bus on PATH: every call
of the stand-in ibus takes 50 ms, as the switch of a real one to a layout does. For each: start to the first full
screen, start until the engine is the layout, and Enter to exit (the engine given back).

Usage: input_method_bench.py ZEL_BINARY WORKDIR [--runs N]
"""

import argparse
import os
import pty
import select
import statistics
import sys
import time

IBUS = """#!/bin/sh
here=$(dirname "$0")
sleep 0.05
case "$1" in
  engine) if [ -z "$2" ]; then cat "$here/engine"; else echo "$2" > "$here/engine"; fi ;;
  read-config) printf "  preload-engines: ['mozc-jp', 'xkb:jp::jpn']\\n" ;;
  *) exit 1 ;;
esac
"""
BUS = """#!/bin/sh
case "$*" in
  *string:org.freedesktop.IBus) echo "   boolean true" ;;
  *) echo "   boolean false" ;;
esac
"""


def script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def read_until(fd, wanted, deadline):
    """Reads the screen, answering the cursor-position query as a terminal does."""
    seen = b""
    while wanted not in seen and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.01)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if b"\x1b[6n" in chunk:
                os.write(fd, b"\x1b[2;2R")
            seen += chunk
    return wanted in seen


def one_run(zel, workdir, with_ibus):
    engine = os.path.join(workdir, "engine")
    with open(engine, "w") as f:
        f.write("mozc-jp\n")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE"):
        env.pop(name, None)
    if with_ibus:
        env["DISPLAY"] = ":99"
        env["XMODIFIERS"] = "@im=ibus"
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(workdir, "bus")
        env["PATH"] = workdir + ":" + env.get("PATH", "/usr/bin:/bin")
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(zel, [zel, os.path.join(workdir, "bench.dat")], env)
    deadline = start + 5
    shown = read_until(fd, b"item20", deadline)
    first_screen = time.monotonic() - start
    switched = first_screen
    if with_ibus:
        while time.monotonic() < deadline:
            with open(engine) as f:
                if f.read() == "xkb:jp::jpn\n":
                    break
            time.sleep(0.001)
        switched = time.monotonic() - start
    time.sleep(0.3)
    enter = time.monotonic()
    os.write(fd, b"\r")
    os.waitpid(pid, 0)
    exited = time.monotonic() - enter
    os.close(fd)
    if not shown:
        sys.exit("no first screen")
    return first_screen * 1000, switched * 1000, exited * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("workdir")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    with open(os.path.join(args.workdir, "bench.dat"), "wb") as f:
        f.write(b"#Benchmark menu\r\n")
        for n in range(1, 21):
            f.write(b"item%02d echo %d\r\n" % (n, n))
    script(os.path.join(args.workdir, "ibus"), IBUS)
    script(os.path.join(args.workdir, "dbus-send"), BUS)
    print("| session | first full screen (ms) | input method off (ms) | Enter to exit (ms) |")
    print("|---|---|---|---|")
    for name, with_ibus in (("no graphical session", False), ("IBus, 50 ms a call", True)):
        runs = [one_run(args.zel, args.workdir, with_ibus) for _ in range(args.runs)]
        medians = [statistics.median(r[k] for r in runs) for k in range(3)]
        off = f"{medians[1]:.1f}" if with_ibus else "-"
        print(f"| {name} | {medians[0]:.1f} | {off} | {medians[2]:.1f} |")


if __name__ == "__main__":
    main()
