#!/usr/bin/env python3
"""TABSCAN on a NETDIR.TAB that can be read only once: a FIFO fed by another
process (`cat good.tab > NETDIR.TAB &`), or standard input through a link to
/dev/stdin. The file is read once, from its start to its end, so the report is
that of a regular file; what holds less than one record is refused with the
corrupted-file message before any output file is touched, so the report and
LM.NEW of the run before stay as they were. A FIFO without a writer waits in the
open, as cat does, and touches nothing meanwhile.

Each row starts with the files of an earlier run in place and runs under a timeout.

Usage: netdir_read_once.py --tabscan PATH
"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, remote  # noqa: E402

# Several blocks of the reader's (128 KiB on the hosts), so that the records after
# the first are read while the first are already handed out.
TAB = b"".join(host(name=b"HUB" if i == 0 else b"H%05d" % i) + local(b"L%05d" % i, b"Local %d" % i)
               + remote(b"R%05d" % i, b"Remote %d" % i, b"FAR") for i in range(1500))
CONSOLE, REPORT_NAME, REPORT, USERS = models.tabscan(TAB)
REPORT_NAME = os.fsdecode(REPORT_NAME)
NETDIR = os.path.join("R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB")
CORRUPTED = b"Error: R\\MHS\\MAIL\\PUBLIC\\NETDIR.TAB is corrupted\r\n"
EARLIER = {REPORT_NAME: b"HostName   : HUB\r\n" * 18, "LM.NEW": b"ANN, Ann: ANN@HUB\r\n" * 3}
DONE = {REPORT_NAME: REPORT, "LM.NEW": USERS}
TIMEOUT = 60
WAIT = 1.0  # how long a run must keep waiting for its writer

# name, the input ("fifo" or "stdin"), the pieces the writer writes (None: it
# never opens the FIFO until the row has seen the run wait), status, console,
# the files afterwards
ROWS = [
    ("fifo-in-one-piece", "fifo", [TAB], 0, CONSOLE, DONE),
    ("fifo-in-pieces-that-cut-records", "fifo", [TAB[i:i + 1000] for i in range(0, len(TAB), 1000)],
     0, CONSOLE, DONE),
    ("fifo-first-record-in-two-pieces", "fifo", [TAB[:100], TAB[100:]], 0, CONSOLE, DONE),
    ("fifo-writer-comes-late", "fifo", None, 0, CONSOLE, DONE),
    ("fifo-less-than-a-record", "fifo", [TAB[:100]], 8, CORRUPTED, EARLIER),
    ("fifo-writer-writes-nothing", "fifo", [], 8, CORRUPTED, EARLIER),
    ("standard-input-pipe", "stdin", [TAB], 0, CONSOLE, DONE),
    ("standard-input-pipe-less-than-a-record", "stdin", [TAB[:127]], 8, CORRUPTED, EARLIER),
]


def write_pieces(path_or_fd, pieces):
    """Writes the pieces one after the other, each on its own, then closes."""
    fd = os.open(path_or_fd, os.O_WRONLY) if isinstance(path_or_fd, str) else path_or_fd
    try:
        for piece in pieces:
            os.write(fd, piece)
            time.sleep(0.001)
    except BrokenPipeError:
        pass
    finally:
        os.close(fd)


def run_row(row, program, root):
    name, source, pieces, status, console, after = row
    work = os.path.join(root, name)
    os.makedirs(os.path.dirname(os.path.join(work, NETDIR)))
    for path, content in EARLIER.items():
        with open(os.path.join(work, path), "wb") as f:
            f.write(content)
    netdir = os.path.join(work, NETDIR)
    problems = []
    stdin = subprocess.DEVNULL
    writer = None
    if source == "fifo":
        os.mkfifo(netdir)
        if pieces is not None:
            writer = threading.Thread(target=write_pieces, args=(netdir, pieces), daemon=True)
            writer.start()
    else:
        os.symlink("/dev/stdin", netdir)
        r, w = os.pipe()
        stdin = r
        writer = threading.Thread(target=write_pieces, args=(w, pieces), daemon=True)
        writer.start()
    proc = subprocess.Popen([program], cwd=work, env={"MV": "R\\"}, stdin=stdin,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if stdin != subprocess.DEVNULL:
        os.close(stdin)
    if pieces is None:
        # Nobody writes yet: the run waits in its open and touches no file.
        time.sleep(WAIT)
        if proc.poll() is not None:
            problems.append(f"ended with status {proc.returncode} without a writer")
        problems += harness.file_problems(work, EARLIER)
        writer = threading.Thread(target=write_pieces, args=(netdir, [TAB]), daemon=True)
        writer.start()
    try:
        stdout, stderr = proc.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return problems + [f"no end within {TIMEOUT} s"]
    if writer is not None:
        writer.join(TIMEOUT)
    problems += harness.outcome_problems(proc.returncode, stdout, stderr, status, console)
    problems += harness.file_problems(work, after)
    return problems


def main():
    return harness.table_main(__doc__, 'NETDIR.TAB that can be read only once', 'fault-read-once-', ROWS, run_row)


if __name__ == "__main__":
    sys.exit(main())
