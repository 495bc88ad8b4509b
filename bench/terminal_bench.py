#!/usr/bin/env python3
"""Side-by-side terminal measurements of zel, dialog, whiptail and fzf.

Each program runs on the same 80x25 pseudo-terminal with the same 20-item menu. For each one:
start to the first full screen, bytes sent per cursor step, key-to-screen latency, CPU over an
idle wait, peak memory, and Enter to exit. zel also runs the same menu in Japanese, once from a
Shift-JIS file and once from a UTF-8 one. Results are printed as a Markdown table and written
as JSON next to it.

The first screen is also timed on a terminal that answers queries (a cursor-position request)
100 ms late, as over a slow remote link, and on one that never answers. --zel-before adds
another zel build (the one before a change) to the same run.

Usage: terminal_bench.py ZEL_BINARY WORKDIR [--idle SECONDS] [--steps N] [--runs N]
                         [--programs zel,dialog,...] [--zel-before BINARY]
"""

import argparse
import fcntl
import json
import os
import pty
import select
import shutil
import signal
import struct
import sys
import termios
import time

COLUMNS, ROWS = 80, 25
ENTER = b"\r"
QUIET_S = 0.15  # a screen is complete once the program has been silent this long


def labels():
    return [f"item{n:02d}" for n in range(1, 21)]


def write_inputs(workdir):
    """The same 20 items for every program: a zel menu file and a plain list."""
    menu = os.path.join(workdir, "bench.dat")
    with open(menu, "wb") as f:
        f.write(b"#Benchmark menu\r\n")
        for label in labels():
            f.write(f"{label} echo {label}\r\n".encode())
    items = os.path.join(workdir, "items.txt")
    with open(items, "w") as f:
        f.write("\n".join(labels()) + "\n")
    # The same menu in Japanese, once in each encoding: a step must cost the same in both.
    for encoding in ("cp932", "utf-8"):
        with open(os.path.join(workdir, f"bench.{encoding}.dat"), "wb") as f:
            f.write("#ベンチマークのメニュー\r\n".encode(encoding))
            for n in range(1, 21):
                f.write(f"項目{n:02d} echo 項目{n:02d}\r\n".encode(encoding))
    return menu, items


def commands(zel, menu, items, zel_before=None):
    menu_args = []
    for n, label in enumerate(labels(), 1):
        menu_args += [str(n), label]
    japanese = os.path.join(os.path.dirname(menu), "bench.{}.dat")
    before = {"zel before": [zel_before, menu]} if zel_before else {}
    return {
        "zel": [zel, menu],
        **before,
        "zel Shift-JIS": [zel, japanese.format("cp932")],
        "zel UTF-8": [zel, japanese.format("utf-8")],
        "dialog": ["dialog", "--menu", "Benchmark menu", "24", "76", "20"] + menu_args,
        "whiptail": ["whiptail", "--menu", "Benchmark menu", "24", "76", "20"] + menu_args,
        "fzf": ["sh", "-c", f"exec fzf --no-mouse < '{items}'"],
    }


class Session:
    """One program on a fresh pseudo-terminal; everything it writes is counted."""

    def __init__(self, argv, env, answer_delay=0.0):
        self.answer_delay = answer_delay  # None: queries are never answered
        self.answers_due = []
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.received = bytearray()
        self.status = None

    def wait_readable(self, limit):
        """select() on the terminal for up to `limit`, sending the answers that fall due."""
        end = time.monotonic() + limit
        while True:
            now = time.monotonic()
            while self.answers_due and self.answers_due[0] <= now:
                self.answers_due.pop(0)
                os.write(self.fd, b"\x1b[2;2R")
            wait = end - now
            if self.answers_due:
                wait = min(wait, self.answers_due[0] - now)
            ready, _, _ = select.select([self.fd], [], [], max(wait, 0))
            if ready:
                return True
            if time.monotonic() >= end:
                return False

    def read_for(self, seconds):
        """Reads until `seconds` pass; returns the time of the last byte read (or None)."""
        end = time.monotonic() + seconds
        last = None
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return last
            if not self.wait_readable(left):
                return last
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return last
            if not chunk:
                return last
            self.received += chunk
            last = time.monotonic()
            self.answer_queries(chunk)

    def down_key(self):
        # As a terminal does: the application cursor mode the program asked for decides.
        normal, application = self.received.rfind(b"\x1b[?1l"), self.received.rfind(b"\x1b[?1h")
        return b"\x1bOB" if application > normal else b"\x1b[B"

    def answer_queries(self, chunk):
        # A cursor-position request gets the answer a terminal would give to zel's probe of
        # the ambiguous width (one character drawn one column wide at row 2, column 1), at once,
        # late or never.
        if b"\x1b[6n" in chunk and self.answer_delay is not None:
            if self.answer_delay == 0:
                os.write(self.fd, b"\x1b[2;2R")
            else:
                self.answers_due.append(time.monotonic() + self.answer_delay)

    def read_some(self, limit):
        """Waits up to `limit` for the first byte; returns its time (or None)."""
        if not self.wait_readable(limit):
            return None
        at = time.monotonic()
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            return None
        self.received += chunk
        self.answer_queries(chunk)
        return at

    def until_quiet(self, limit=10.0, last=None, shown=(b"",)):
        """Reads until the program has been silent for QUIET_S since `last` (or since its first
        byte), and one of `shown` has come; returns the last byte's time."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            t = self.read_for(QUIET_S)
            if t is None and last is not None and any(m in self.received for m in shown):
                break
            last = t or last
        return last

    def send(self, data):
        os.write(self.fd, data)

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def wakeups(self):
        """Times the process's threads were switched out and back: every wake-up from a wait
        counts once."""
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            try:
                with open(f"/proc/{self.pid}/task/{task}/status") as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches:",
                                            "nonvoluntary_ctxt_switches:")):
                            total += int(line.split()[1])
            except FileNotFoundError:  # a thread that ended meanwhile
                pass
        return total

    def peak_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def wait_exit(self, limit=10.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                return time.monotonic()
            self.read_for(0.002)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        os.close(self.fd)


def measure(argv, env, idle_s, steps):
    s = Session(argv, env)
    try:
        start = time.monotonic()
        last = s.until_quiet(shown=LAST_ITEM)
        first_screen = (last - start) if last else None
        first_screen_bytes = len(s.received)

        step_bytes, latencies = [], []
        for _ in range(steps):
            before = len(s.received)
            sent = time.monotonic()
            s.send(s.down_key())
            first = s.read_some(1.0)
            if first is None:
                continue
            latencies.append(first - sent)
            s.until_quiet(last=first)
            step_bytes.append(len(s.received) - before)

        # The first second after the last step is left out: the Esc timeout and the like may
        # still be running there.
        s.read_for(1.0)
        cpu_before = s.cpu_seconds()
        wakeups_before = s.wakeups()
        wall_before = time.monotonic()
        s.read_for(idle_s)
        idle_wall = time.monotonic() - wall_before
        idle_cpu = (s.cpu_seconds() - cpu_before) / idle_wall * 100
        idle_wakeups = (s.wakeups() - wakeups_before) / idle_wall

        peak = s.peak_kib()
        sent = time.monotonic()
        s.send(ENTER)
        exited = s.wait_exit()
        return {
            "first_screen_ms": first_screen * 1000 if first_screen else None,
            "first_screen_bytes": first_screen_bytes,
            "bytes_per_step": sum(step_bytes) / len(step_bytes) if step_bytes else None,
            "latency_ms": median(latencies) * 1000 if latencies else None,
            "idle_cpu_percent": idle_cpu,
            "idle_wakeups_per_s": idle_wakeups,
            "peak_kib": peak,
            "enter_to_exit_ms": (exited - sent) * 1000 if exited else None,
        }
    finally:
        s.close()


# The last item as the first full screen shows it: before it, a program may have sent a query
# only.
LAST_ITEM = (b"item20", "項目20".encode())


def first_screen_ms(argv, env, answer_delay):
    """Start to the first full screen on a terminal that answers queries after `answer_delay`
    seconds (None: never)."""
    s = Session(argv, env, answer_delay)
    try:
        start = time.monotonic()
        last = s.until_quiet(shown=LAST_ITEM)
        return (last - start) * 1000 if last else None
    finally:
        s.close()


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zel")
    parser.add_argument("workdir")
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--steps", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--programs", help="comma-separated names to run (default: all)")
    parser.add_argument("--zel-before", help="another zel build, measured beside the first")
    args = parser.parse_args()

    os.makedirs(args.workdir, exist_ok=True)
    menu, items = write_inputs(args.workdir)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)

    results = {}
    before = os.path.abspath(args.zel_before) if args.zel_before else None
    for name, argv in commands(os.path.abspath(args.zel), menu, items, before).items():
        if args.programs and name not in args.programs.split(","):
            continue
        if not shutil.which(argv[0]):
            print(f"{name}: not installed, skipped", file=sys.stderr)
            continue
        runs = [measure(argv, env, args.idle, args.steps) for _ in range(args.runs)]
        results[name] = {key: median([r[key] for r in runs]) for key in runs[0]}
        for key, delay in (("first_screen_late_ms", 0.1), ("first_screen_unanswered_ms", None)):
            results[name][key] = median(
                [first_screen_ms(argv, env, delay) for _ in range(args.runs)])
        print(f"{name}: {results[name]}", file=sys.stderr)

    with open(os.path.join(args.workdir, "terminal_bench.json"), "w") as f:
        json.dump(results, f, indent=2)

    keys = [
        ("first_screen_ms", "start to first full screen (ms)"),
        ("first_screen_late_ms", "the same, queries answered 100 ms late (ms)"),
        ("first_screen_unanswered_ms", "the same, queries never answered (ms)"),
        ("first_screen_bytes", "bytes of the first screen"),
        ("bytes_per_step", "bytes per cursor step"),
        ("latency_ms", "key to screen, first byte (ms)"),
        ("idle_cpu_percent", f"CPU over a {args.idle:g} s idle wait (% of a core)"),
        ("idle_wakeups_per_s", "wake-ups per second while idle"),
        ("peak_kib", "peak memory (KiB, VmHWM)"),
        ("enter_to_exit_ms", "Enter to exit (ms)"),
    ]
    names = list(results)
    print("| measure | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for key, title in keys:
        cells = []
        for name in names:
            v = results[name][key]
            cells.append("n/a" if v is None else (f"{v:.2f}" if isinstance(v, float) else str(v)))
        print(f"| {title} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
