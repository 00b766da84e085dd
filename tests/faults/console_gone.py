#!/usr/bin/env python3
"""Standard output that goes away while the tools run: a pipe whose reader stops
after the first line (`tabscan | head -1`) or has gone before the start, and a
full device (`>/dev/full`).

The console only shows TABSCAN's progress: its files are written whole whatever
becomes of it. A reader that has gone is the reader's choice: both tools end
quietly, TABSCAN with the status its run would have had, LINEPICK at once with
status 0, before it reads the rest of its list. A full device is a failure: the
message on standard error, status 1, or the failure status the run has anyway.
Either way a message of TABSCAN's that standard output cannot take goes to
standard error.

Usage: console_gone.py --tabscan PATH --linepick PATH --unstamped PATH
"""
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, remote  # noqa: E402

# 20,000 hosts: a console text of about 400 KB, more than a pipe and the standard
# output buffer hold, and files of several MB.
TAB = b"".join(host(name=b"H%05d" % i) + local(b"U%05d" % i, b"Local %d" % i)
               + remote(b"R%05d" % i, b"Remote %d" % i, b"FAR") for i in range(20000))
CONSOLE, REPORT_NAME, REPORT, USERS = models.tabscan(TAB)
REPORT_NAME = os.fsdecode(REPORT_NAME)
NO_STDOUT = b"Error: Could not write standard output\r\n"
NOT_CREATED = b"Error: Could not open " + REPORT_NAME.encode() + b"\r\n"
TIMEOUT = 60
# LINEPICK's list: matching lines written into a FIFO for as long as it reads.
LIST_LINE = b"Anna Kraus " + b"x" * 100 + b"\r\n"
LIST_LINES = 500000  # about 56 MB, far more than LINEPICK reads before it stops

# name, tool, standard output ("first-line": the reader stops after its first
# line; "gone": closed before the start; "full": /dev/full), what is set up
# ("report-dir": the host report file's name taken by a directory), status,
# standard error. A message that standard output cannot take goes there.
ROWS = [
    ("tabscan-reader-stops-after-first-line", "tabscan", "first-line", None, 0, b""),
    ("tabscan-reader-gone-before-start", "tabscan", "gone", None, 0, b""),
    ("tabscan-full-device", "tabscan", "full", None, 1, NO_STDOUT),
    ("tabscan-reader-gone-and-report-not-created", "tabscan", "gone", "report-dir", 6, NOT_CREATED),
    ("tabscan-full-device-and-report-not-created", "tabscan", "full", "report-dir", 6,
     NOT_CREATED + NO_STDOUT),
    ("linepick-reader-stops-after-first-line", "linepick", "first-line", None, 0, b""),
    ("linepick-reader-gone-before-start", "linepick", "gone", None, 0, b""),
    ("linepick-damaged-reader-gone", "unstamped", "gone", None, 2, b""),
]


def feed(path, result):
    """Writes the list into the FIFO until all is written or the reader has gone."""
    written = 0
    try:
        with open(path, "wb") as f:
            for _ in range(LIST_LINES):
                f.write(LIST_LINE)
                written += 1
    except BrokenPipeError:
        pass
    result.append(written)


def run_row(row, programs, root):
    name, tool, stdout, setup, status, stderr_expected = row
    work = os.path.join(root, name)
    os.makedirs(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC"))
    with open(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"), "wb") as f:
        f.write(TAB)
    if setup == "report-dir":
        os.mkdir(os.path.join(work, REPORT_NAME))
    fed = []
    feeder = None
    if tool != "tabscan":
        os.mkfifo(os.path.join(work, "LIST.TXT"))
        feeder = threading.Thread(target=feed, args=(os.path.join(work, "LIST.TXT"), fed), daemon=True)
        feeder.start()
    env = {"MV": "R\\", "LINEPICK": "LIST.TXT"}
    argv = [programs[tool]] + ([] if tool == "tabscan" else ["kraus"])
    problems = []
    with open(os.path.join(work, "..", name + ".err"), "w+b") as err:
        proc = harness.start_with_stdout(argv, work, env, "pipe" if stdout == "first-line" else stdout,
                                         err)
        if stdout == "first-line":
            first = proc.stdout.readline()
            proc.stdout.close()
            if not first:
                problems.append("no first line")
        late = harness.wait_or_kill(proc, TIMEOUT)
        if late:
            problems.append(late)
        if feeder is not None:
            if proc.returncode is not None and feeder.is_alive():
                # A program that ended without opening the list leaves the feeder waiting.
                os.close(os.open(os.path.join(work, "LIST.TXT"), os.O_RDONLY | os.O_NONBLOCK))
            feeder.join(TIMEOUT)
        err.seek(0)
        stderr = err.read()
    problems += harness.outcome_problems(proc.returncode, None, stderr, status,
                                         expected_stderr=stderr_expected)
    if tool == "tabscan":
        # A host report file that cannot be created leaves LM.NEW behind empty.
        expected = {"LM.NEW": b""} if setup == "report-dir" else {"LM.NEW": USERS, REPORT_NAME: REPORT}
        problems += harness.file_problems(work, expected)
    elif tool == "linepick" and fed and fed[0] >= LIST_LINES:
        problems.append("LINEPICK read the whole list after its reader had gone")
    return problems


def main():
    return harness.table_main(__doc__, 'standard output that goes away', 'fault-console-', ROWS, run_row, programs=('tabscan', 'linepick', 'unstamped'))


if __name__ == "__main__":
    sys.exit(main())
