#!/usr/bin/env python3
"""TABSCAN while another process appends to NETDIR.TAB and truncates it, as another
user of the network may: every run must end with status 0 and a report of exactly
the first m records for some m (only whole records, in order), or, when the file
held less than one record at the first read, with the corrupted-file message and
status 8. No run may crash.

Record i always holds the same 128 bytes at offset 128 * i, so whatever the writer
is doing, a read returns either those bytes or fewer of them; any other report
means that a part of a record was processed. The writer cuts the file only to
nothing: a cut inside a unit of the page cache lets a read that is under way
return zeros for the part cut off (the system's doing, seen with plain reads as
well), and such a unit may be larger than a page (Linux keeps files in folios of
several pages); the appends, in pieces of random sizes, still end the file
inside a record.

Usage: netdir_changing.py --tabscan PATH [--runs N]
"""
import argparse
import collections
import multiprocessing
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, record, remote  # noqa: E402

RECORDS = 400
CORRUPTED = b"Error: R\\MHS\\MAIL\\PUBLIC\\NETDIR.TAB is corrupted\r\n"


def nth_record(i):
    """Fields run to the end of the record, so a record cut anywhere shows."""
    if i == 0:
        return host(name=b"HUB")
    if i % 50 == 0:
        return host(name=b"H%05d" % i, desc=b"D" * 43, serial=b"S%06d" % i)
    if i % 3 == 0:
        return remote(b"R%05d" % i, b"Remote %05d" % i, (b"HOST%05d" % i).ljust(93, b"h"))
    if i % 3 == 1:
        return local(b"L%05d" % i, (b"Local %05d " % i).ljust(118, b"f"))
    return record(2, (1, b"U%05d" % i + bytes(range(33, 127)) + b"%05d" % i))


def writer(path, stop, seed):
    """Truncates the file to nothing, then appends the records again in chunks of
    random sizes up to a random length, so that the file often ends inside a record."""
    rng = random.Random(seed)
    content = b"".join(nth_record(i) for i in range(RECORDS))
    with open(path, "r+b", buffering=0) as f:
        while not stop.is_set():
            os.ftruncate(f.fileno(), 0)
            target = rng.randrange(len(content) + 1)
            at = 0
            while at < target and not stop.is_set():
                n = min(rng.randrange(1, 700), target - at)
                os.pwrite(f.fileno(), content[at:at + n], at)
                at += n


def prefixes():
    """For each record count m, the console, the report and LM.NEW of records 0 to m - 1."""
    records = [nth_record(i) for i in range(RECORDS)]
    by_report = {}
    for m in range(RECORDS + 1):
        console, name, report, users = models.tabscan(b"".join(records[:m]) if m else b"")
        by_report[report] = (m, console, users)
    return by_report


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tabscan", required=True)
    ap.add_argument("--runs", type=int, default=300)
    opts = ap.parse_args()
    program = os.path.abspath(opts.tabscan)
    table = harness.Table(f"NETDIR.TAB changing while TABSCAN reads it: {opts.runs} runs")
    expected = prefixes()
    # With no record at the start of the pass the console shows only "End." and the
    # report and LM.NEW stay empty, whatever the first record named.
    counts = collections.Counter()
    problems = []
    with tempfile.TemporaryDirectory(prefix="fault-changing-") as root:
        tab_dir = os.path.join(root, "work", "R", "MHS", "MAIL", "PUBLIC")
        os.makedirs(tab_dir)
        tab = os.path.join(tab_dir, "NETDIR.TAB")
        with open(tab, "wb") as f:
            f.write(b"".join(nth_record(i) for i in range(RECORDS)))
        work = os.path.join(root, "work")
        stop = multiprocessing.Event()
        proc = multiprocessing.Process(target=writer, args=(tab, stop, 4))
        proc.start()
        try:
            for n in range(opts.runs):
                for name in ("LM.NEW", "HUB.MHS"):
                    if os.path.exists(os.path.join(work, name)):
                        os.remove(os.path.join(work, name))
                run = harness.run([program], work, {"MV": "R\\"}, measure=False)
                where = f"run {n + 1}: "
                if run.status < 0 or harness.sanitizer_report(run.stderr) or run.stderr:
                    problems.append(where + f"status {run.status}, standard error {run.stderr[:2000]!r}")
                    continue
                made = sorted(set(os.listdir(work)) - {"R"})
                if run.status == 8 and run.stdout == CORRUPTED and not made:
                    counts["corrupted"] += 1
                    continue
                if run.status != 0 or made != ["HUB.MHS", "LM.NEW"]:
                    problems.append(where + f"status {run.status}, files {made}, output {run.stdout[:300]!r}")
                    continue
                with open(os.path.join(work, "HUB.MHS"), "rb") as f:
                    report = f.read()
                with open(os.path.join(work, "LM.NEW"), "rb") as f:
                    users = f.read()
                match = expected.get(report)
                if match is None or match[1] != run.stdout or match[2] != users:
                    problems.append(where + "the report is not that of a whole number of records "
                                    f"({len(report)} bytes, console {run.stdout[:200]!r})")
                    continue
                counts[match[0]] += 1
        finally:
            stop.set()
            proc.join()
    seen = sorted(k for k in counts if k != "corrupted")
    if len(seen) < 2:
        problems.append(f"the writer never changed what TABSCAN saw: record counts {seen}")
    table.row("only whole records, status 0 or the corrupted-file message", problems,
              f"{counts['corrupted']} runs found less than a record; the others saw "
              f"{len(seen)} different record counts from {seen[0] if seen else '-'} to "
              f"{seen[-1] if seen else '-'}")
    return table.exit_status()


if __name__ == "__main__":
    sys.exit(main())
