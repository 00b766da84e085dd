#!/usr/bin/env python3
"""private_memory.py - runs a command with standard output into a file through a pipe
and prints the largest private memory (RssAnon) and mapped file pages (RssFile) of
the command's process seen while it ran, in KiB, as "private<TAB>mapped".

Usage: private_memory.py OUTPUT_FILE PROGRAM ARG...
The pipe is read in small steps with short pauses, so that a program with much
output waits for it now and then; /proc/PID/status is read every millisecond or so.
"""
import os
import subprocess
import sys
import time


def sample(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            status = dict(line.split(":", 1) for line in f if ":" in line)
        return int(status["RssAnon"].split()[0]), int(status["RssFile"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def main():
    out_path, argv = sys.argv[1], sys.argv[2:]
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE)
    os.set_blocking(proc.stdout.fileno(), False)
    private = mapped = 0
    with open(out_path, "wb") as out:
        while True:
            s = sample(proc.pid)
            if s:
                private, mapped = max(private, s[0]), max(mapped, s[1])
            try:
                chunk = os.read(proc.stdout.fileno(), 65536)
            except BlockingIOError:
                time.sleep(0.001)
                continue
            if not chunk:
                break
            out.write(chunk)
    proc.wait()
    print(f"{private}\t{mapped}")


if __name__ == "__main__":
    main()
