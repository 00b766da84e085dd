#!/usr/bin/env python3
"""Huge inputs through the built programs: the output must equal the model's, byte
for byte, and the peak RSS must stay within a small margin of the same program's
run on a tiny input, since neither tool holds more than a buffer of its input.
LINEPICK maps a list that is a regular file, whose pages then count in its RSS
too: for it the margin takes in the list's size, and its private memory (RssAnon),
sampled while it runs and waits for its output to be read, must stay within the
margin of the tiny run's.

Usage: huge_inputs.py --tabscan PATH --linepick PATH
"""
import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, record, remote  # noqa: E402

# Growth of the peak RSS over the tiny run that still counts as bounded.
RSS_MARGIN_KB = 2048


def one_mb_line():
    """1 MiB without a line end: names every 97 bytes, so some straddle the 249-character
    pieces and some pieces begin with a colon."""
    unit = b"x" * 60 + b"Kraus" + b":" + b"y" * 30 + b"k"
    data = (unit * (2 ** 20 // len(unit) + 1))[: 2 ** 20]
    return data


def colon_lines():
    return b"".join(b":%d\r\n" % i for i in range(10 ** 6))


def zeros_and_ctrl_z():
    """Zero bytes everywhere, lines hidden behind them, Ctrl-Z bytes that end the list
    part way; the rest, full of matches, must never be read."""
    part = (b"\0" * 4000 + b"\r\n" + b":colon\0kraus\r\n" + b"\0kraus\r\n" + b"kraus\0\r\n"
            + b"\0" * 300 + b"kraus\r\n")
    head = part * (2 ** 20 // len(part))
    return head + b"\x1a" + (b"kraus\r\n:after\r\n" + b"\x1a") * 10000


def big_netdir():
    """100,000 records: hosts, local and remote users, skipped types, fields that run on."""
    out = []
    for i in range(100000):
        kind = i % 10
        if kind == 0:
            out.append(host(name=b"HOST%05d" % i, desc=b"Office %d" % i, modem=b"HAYES",
                            port=i % 65536 - 32768, type=i % 4, hub=b"HUB", speed=i % 65536,
                            serial=b"S%d" % i, smf=i % 256 - 128, group=b"WG", passthru=i % 2))
        elif kind in (1, 2, 3):
            out.append(local(b"L%07d" % i, (b"-" if i % 7 == 0 else b"") + b"Local user %d" % i))
        elif kind in (4, 5, 6):
            out.append(remote(b"R%07d" % i, b"Remote user %d" % i, b"FAR%d" % i))
        elif kind == 7:
            out.append(record(2, (1, b"U" * 127)))
        elif kind == 8:
            out.append(record(8, (1, bytes(range(1, 128)))))
        else:
            out.append(record(i % 256 if i % 256 not in (0, 2, 8) else 3, (1, b"skipped")))
    return b"".join(out)


def digest(data):
    return f"{len(data)} bytes, sha256 {hashlib.sha256(data).hexdigest()[:16]}"


def compare(problems, what, expected, actual):
    if actual != expected:
        problems.append(f"{what}: expected {digest(expected)}, got {digest(actual)}")


def check_run(problems, run, status):
    if run.status != status:
        problems.append(f"status {run.status}, expected {status}")
    if harness.sanitizer_report(run.stderr) or run.stderr:
        problems.append(f"standard error: {run.stderr[:2000]!r}")


def fresh_dir(root, name):
    path = os.path.join(root, name, "work")
    os.makedirs(path)
    return path


def private_while_waiting(argv, cwd, env):
    """Runs the program with standard output on a pipe that is read only while the
    program waits for it; returns the output and the largest RssAnon in kB seen
    meanwhile (None when the run was too short to be seen)."""
    proc = subprocess.Popen(argv, cwd=cwd, env=dict(env, PATH=os.environ.get("PATH", "")),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.set_blocking(proc.stdout.fileno(), False)
    out = bytearray()
    largest = None
    while True:
        try:
            chunk = os.read(proc.stdout.fileno(), 1 << 20)
        except BlockingIOError:
            chunk = None
        if chunk == b"":
            break
        if chunk:
            out += chunk
            continue
        time.sleep(0.002)
        try:
            with open(f"/proc/{proc.pid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            if "RssAnon" in status:
                kb = int(status["RssAnon"].split()[0])
                largest = kb if largest is None else max(largest, kb)
        except (OSError, KeyError):
            pass
    proc.wait()
    return bytes(out), largest


def linepick_row(table, program, root, name, search, data, baseline, private_baseline=None):
    work = fresh_dir(root, name)
    with open(os.path.join(work, "LIST.TXT"), "wb") as f:
        f.write(data)
    out_path = os.path.join(root, name, "stdout")
    run = harness.run([program, search], work, {"LINEPICK": "LIST.TXT"}, stdout_path=out_path)
    problems = []
    check_run(problems, run, 0)
    expected = models.linepick(search.encode(), data)
    with open(out_path, "rb") as f:
        compare(problems, "standard output", expected, f.read())
    bounded(problems, run, baseline, len(data) // 1024)
    out, private_kb = private_while_waiting([program, search], work, {"LINEPICK": "LIST.TXT"})
    compare(problems, "standard output on a pipe", expected, out)
    limit = (private_baseline or 0) + RSS_MARGIN_KB
    if private_kb is not None and baseline is not None and private_kb > limit:
        problems.append(f"private memory {private_kb} kB, more than {RSS_MARGIN_KB} kB above "
                        f"the {private_baseline or 0} kB of a tiny input")
    run.private_kb = private_kb
    table.row(f"linepick {name}: {len(data)} bytes", problems,
              f"peak RSS {run.peak_rss_kb} kB with the mapped list, private "
              f"{private_kb if private_kb is not None else '-'} kB, {run.seconds:.2f} s")
    return run


def bounded(problems, run, baseline, mapped_kb=0):
    if run.peak_rss_kb is None or baseline is None:
        return  # no GNU time: the figures are not there to compare
    if run.peak_rss_kb > baseline + RSS_MARGIN_KB + mapped_kb:
        problems.append(f"peak RSS {run.peak_rss_kb} kB, more than {RSS_MARGIN_KB} kB "
                        f"above the {baseline} kB of a tiny input"
                        + (f" and the {mapped_kb} kB of the list" if mapped_kb else ""))


def tabscan_run(program, work, tab):
    path = os.path.join(work, "R", "MHS", "MAIL", "PUBLIC")
    os.makedirs(path)
    with open(os.path.join(path, "NETDIR.TAB"), "wb") as f:
        f.write(tab)
    return harness.run([program], work, {"MV": "R\\"})


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tabscan", required=True)
    ap.add_argument("--linepick", required=True)
    opts = ap.parse_args()
    opts.tabscan, opts.linepick = os.path.abspath(opts.tabscan), os.path.abspath(opts.linepick)
    table = harness.Table("huge inputs: output against the model, peak RSS of the child")

    with tempfile.TemporaryDirectory(prefix="fault-huge-") as root:
        if harness.GNU_TIME is None:
            print("note: GNU time is not installed, so peak RSS is neither measured nor checked")
        tiny = linepick_row(table, opts.linepick, root, "tiny-list", "KRAUS", b":x\r\nkraus\r\n", None)
        base, private = tiny.peak_rss_kb, tiny.private_kb
        linepick_row(table, opts.linepick, root, "one-line-of-1-MiB", "KRAUS", one_mb_line(), base,
                     private)
        linepick_row(table, opts.linepick, root, "million-colon-lines", "ZZZ", colon_lines(), base,
                     private)
        linepick_row(table, opts.linepick, root, "zero-bytes-and-ctrl-z", "KRAUS", zeros_and_ctrl_z(),
                     base, private)

        tiny_tab = host(name=b"HUB") + local(b"ANN", b"Ann")
        small = tabscan_run(opts.tabscan, fresh_dir(root, "tiny-netdir"), tiny_tab)
        problems = []
        check_run(problems, small, 0)
        table.row("tabscan tiny-netdir", problems, f"peak RSS {small.peak_rss_kb} kB")

        tab = big_netdir()
        work = fresh_dir(root, "netdir-of-100000-records")
        run = tabscan_run(opts.tabscan, work, tab)
        console, name, report, users = models.tabscan(tab)
        problems = []
        check_run(problems, run, 0)
        compare(problems, "console", console, run.stdout)
        for file_name, expected in ((name, report), (b"LM.NEW", users)):
            path = os.path.join(work, os.fsdecode(file_name))
            if not os.path.isfile(path):
                problems.append(f"{os.fsdecode(file_name)} missing")
                continue
            with open(path, "rb") as f:
                compare(problems, os.fsdecode(file_name), expected, f.read())
        bounded(problems, run, small.peak_rss_kb)
        table.row(f"tabscan netdir-of-100000-records: {len(tab)} bytes", problems,
                  f"peak RSS {run.peak_rss_kb} kB, {run.seconds:.2f} s; "
                  f"report {len(report)} bytes, LM.NEW {len(users)} bytes")
    return table.exit_status()


if __name__ == "__main__":
    sys.exit(main())
