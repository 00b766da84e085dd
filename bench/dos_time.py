#!/usr/bin/env python3
"""Times LINEPICK.COM in DOSBox on a list, against the same number of runs that only
show the usage screen (start-up and integrity check), and prints the time per scan.

Usage: dos_time.py --com LINEPICK.COM --list LIST [--runs N] [--rounds R] TEXT...

DOSBox runs at the fixed speed of tests/dosbox/dosbox.conf.in, so the wall time of a
session follows the instructions run. Each session runs LINEPICK N times in a batch
file; the time per scan is (session with TEXT - session with ?) / N, median of R.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CONF = os.path.join(HERE, "..", "tests", "dosbox", "dosbox.conf.in")


def session(root, text, runs):
    with open(os.path.join(root, "RUN.BAT"), "wb") as f:
        f.write(b"@echo off\r\nSET LINEPICK=C:\\LIST.TXT\r\n")
        for _ in range(runs):
            f.write(b"C:\\LINEPICK.COM " + text + b" >C:\\OUT.TXT\r\n")
    conf = open(CONF).read().replace("{mount}", root)
    conf = "\n".join(l for l in conf.splitlines() if not l.startswith("imgmount"))
    conf_path = os.path.join(root, "..", "dosbox.conf")
    with open(conf_path, "w") as f:
        f.write(conf)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    subprocess.run([shutil.which("dosbox"), "-conf", conf_path], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=env, check=True)
    return time.monotonic() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--com", required=True)
    ap.add_argument("--list", required=True)
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("texts", nargs="+")
    opts = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="dos-time-") as scratch:
        root = os.path.join(scratch, "c")
        os.mkdir(root)
        shutil.copy(opts.com, os.path.join(root, "LINEPICK.COM"))
        shutil.copy(opts.list, os.path.join(root, "LIST.TXT"))
        for text in opts.texts:
            per = []
            for _ in range(opts.rounds):
                base = session(root, b"?", opts.runs)
                full = session(root, text.encode(), opts.runs)
                per.append((full - base) / opts.runs)
            print(f"{text}: {statistics.median(per) * 1000:.1f} ms per scan "
                  f"(median of {opts.rounds}, {opts.runs} runs each; "
                  f"{os.path.getsize(opts.list)} bytes, output {os.path.getsize(os.path.join(root, 'OUT.TXT'))} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
