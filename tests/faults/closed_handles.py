#!/usr/bin/env python3
"""The programs started with standard input, output or error closed, as a batch job
or a service may start them (`tabscan <&- >&-`). The system then hands the lowest
free handle to the next file opened, so NETDIR.TAB or LM.NEW could take the place of
standard output; no file may then receive what was meant for the console. Standard
output that is closed is standard output that cannot be written: status 1, and the
message on standard error when that is open.

Each output file must hold a beginning of what the model says it holds, nothing
else. Usage: closed_handles.py --tabscan PATH --linepick PATH
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, remote  # noqa: E402

# Enough host records that the console text overflows the standard output buffer
# while LM.NEW and the report file are still open.
TAB = b"".join(host(name=b"H%03d" % i) + local(b"U%03d" % i, b"Local %d" % i)
               + remote(b"R%03d" % i, b"Remote %d" % i, b"FAR") for i in range(300))
LIST = b":Header\r\nAnna Kraus\r\nBob\r\n"
MESSAGE = b"Could not write standard output"

# name, tool, arguments, handles closed, status, standard output (None: not open)
ROWS = [
    ("tabscan-stderr-closed", "tabscan", [], (2,), 0, None),
    ("tabscan-stdout-closed", "tabscan", [], (1,), 1, None),
    ("tabscan-stdin-and-stdout-closed", "tabscan", [], (0, 1), 1, None),
    ("tabscan-all-closed", "tabscan", [], (0, 1, 2), 1, None),
    ("linepick-stdin-closed-at-the-prompt", "linepick", [], (0,), 0,
     b"Type text to search for -> \r\n"),
    ("linepick-stdin-and-stdout-closed", "linepick", ["kraus"], (0, 1), 1, None),
    ("linepick-stdout-and-stderr-closed", "linepick", ["kraus"], (1, 2), 1, None),
]


def closing(handles):
    def close():
        for h in handles:
            os.close(h)
    return close


def prefix_of(problems, what, expected, actual):
    if not expected.startswith(actual):
        n = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b), len(expected))
        problems.append(f"{what} is not a beginning of what it should hold: at byte {n}, "
                        f"{actual[max(0, n - 20):n + 40]!r}")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tabscan", required=True)
    ap.add_argument("--linepick", required=True)
    opts = ap.parse_args()
    programs = {"tabscan": os.path.abspath(opts.tabscan), "linepick": os.path.abspath(opts.linepick)}
    console, report_name, report, users = models.tabscan(TAB)
    table = harness.Table("standard handles closed at the start")
    with tempfile.TemporaryDirectory(prefix="fault-closed-") as root:
        for name, tool, args, closed, status, stdout in ROWS:
            work = os.path.join(root, name, "work")
            os.makedirs(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC"))
            with open(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"), "wb") as f:
                f.write(TAB)
            with open(os.path.join(work, "LIST.TXT"), "wb") as f:
                f.write(LIST)
            env = {"MV": "R\\", "LINEPICK": "LIST.TXT"}
            run = harness.run([programs[tool]] + args, work, env, preexec_fn=closing(closed), measure=False)
            problems = []
            if run.status != status:
                problems.append(f"status {run.status}, expected {status}")
            if harness.sanitizer_report(run.stderr):
                problems.append(f"sanitizer report: {run.stderr[:2000]!r}")
            if stdout is not None and run.stdout != stdout:
                problems.append(f"standard output {run.stdout!r}, expected {stdout!r}")
            if 2 not in closed and status == 1 and MESSAGE not in run.stderr:
                problems.append(f"standard error {run.stderr!r}, no message")
            if tool == "tabscan":
                for file_name, expected in ((os.fsdecode(report_name), report), ("LM.NEW", users)):
                    path = os.path.join(work, file_name)
                    if not os.path.exists(path):
                        problems.append(f"{file_name} missing")
                        continue
                    with open(path, "rb") as f:
                        prefix_of(problems, file_name, expected, f.read())
            with open(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"), "rb") as f:
                if f.read() != TAB:
                    problems.append("NETDIR.TAB was changed")
            with open(os.path.join(work, "LIST.TXT"), "rb") as f:
                if f.read() != LIST:
                    problems.append("LIST.TXT was changed")
            table.row(name, problems)
    return table.exit_status()


if __name__ == "__main__":
    sys.exit(main())
