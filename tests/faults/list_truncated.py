#!/usr/bin/env python3
"""LINEPICK while another process cuts the list shorter, as another user of the
network may: every run must end with status 0 and print a beginning of what the
whole list gives (the line being read at the cut may end early); a read that fails
on the way may add "Error:  Could not read LIST.TXT" as the last line. No run may
crash.

Usage: list_truncated.py --linepick PATH [--runs N]
"""
import argparse
import os
import random
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import models  # noqa: E402

READ_FAILED = b"Error:  Could not read LIST.TXT\r\n"


def make_list(rng):
    """About 8 MiB: a name on every tenth line, colon lines, some long lines."""
    lines = []
    size = 0
    i = 0
    while size < 8 * 2 ** 20:
        if i % 10 == 0:
            line = b"Anna Kraus %08d x%04d\r\n" % (i, i % 9999)
        elif i % 97 == 0:
            line = b": Section %d\r\n" % i
        elif i % 389 == 0:
            line = b"Long %d " % i + b"y" * rng.randrange(200, 600) + b"\r\n"
        else:
            line = b"Bernd Becker %08d x%04d\r\n" % (i, i % 9999)
        lines.append(line)
        size += len(line)
        i += 1
    return b"".join(lines)


def check_run(run, full, problems, name):
    if run.status != 0:
        problems.append(f"{name}: status {run.status} (a negative one is the signal)")
        return None
    out = run.stdout
    failed = out.endswith(READ_FAILED)
    if failed:
        out = out[: -len(READ_FAILED)]
    if not full.startswith(out):
        at = next(i for i in range(len(out)) if i >= len(full) or out[i] != full[i])
        problems.append(f"{name}: the output is no beginning of the whole list's ({len(out)} bytes)"
                        f" from byte {at}: {out[at - 40:at + 40]!r} against {full[at - 40:at + 40]!r}")
    return "read failure" if failed else "whole list" if out == full else "ended early"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linepick", required=True)
    ap.add_argument("--runs", type=int, default=30)
    opts = ap.parse_args()
    program = os.path.abspath(opts.linepick)
    rng = random.Random(12)
    data = make_list(rng)
    full = models.linepick(b"KRAUS", data)
    problems = []
    seen = {}
    with tempfile.TemporaryDirectory(prefix="fault-cut-") as work:
        path = os.path.join(work, "LIST.TXT")
        env = {"LINEPICK": "LIST.TXT"}
        with open(path, "wb") as f:
            f.write(data)
        whole = harness.run([program, "kraus"], work, env, measure=False)
        if check_run(whole, full, problems, "uncut") != "whole list":
            problems.append("uncut: the output differs from the whole list's")
        for n in range(opts.runs):
            with open(path, "wb") as f:
                f.write(data)
            # The cut comes at a random time within about one run's length, to a
            # random size, often inside a page and often far before the scan.
            delay = rng.uniform(0, whole.seconds * 1.2)
            cut = rng.choice([0, rng.randrange(len(data)), rng.randrange(len(data) // 4096) * 4096])
            timer = threading.Timer(delay, os.truncate, (path, cut))
            timer.start()
            run = harness.run([program, "kraus"], work, env, measure=False)
            timer.join()
            kind = check_run(run, full, problems, f"run {n} (cut to {cut} after {delay * 1000:.1f} ms)")
            seen[kind] = seen.get(kind, 0) + 1
    print("runs by their end:", ", ".join(f"{k}: {v}" for k, v in sorted(seen.items(), key=str)))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
