#!/usr/bin/env python3
"""TABSCAN when several of its outputs fail together: a file-size limit (`ulimit -f`)
that the host report file, LM.NEW and standard output in a file all reach, and
output files that cannot be created while standard output fails as well.

Every output that failed is named; a message that standard output cannot take goes
to standard error; the status is the highest of those of the failures (8 for LM.NEW,
6 for the host report file, 1 for standard output). A file that failed holds the
start of what it would have held, as far as the system took it, which may end
inside a line.

Usage: outputs_failing.py --tabscan PATH
"""
import os
import resource
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, remote  # noqa: E402

# 2000 hosts, each with a local and a remote user: every output passes 8 KiB.
TAB = b"".join(host(name=b"H%05d" % i) + local(b"L%05d" % i, b"Local %d" % i)
               + remote(b"R%05d" % i, b"Remote %d" % i, b"FAR") for i in range(2000))
CONSOLE, REPORT_NAME, REPORT, USERS = models.tabscan(TAB)
REPORT_NAME = os.fsdecode(REPORT_NAME)
# The same hosts with users that LM.NEW leaves out: only the host report file grows.
TAB_NO_USERS = b"".join(host(name=b"H%05d" % i) + local(b"L%05d" % i, b"-Left out")
                        for i in range(2000))
LIMIT = 8192
NO_STDOUT = b"Error: Could not write standard output\r\n"
REPORT_FAILED = b"Error: Could not write " + REPORT_NAME.encode() + b"\r\n"
LMNEW_FAILED = b"Error: Could not write LM.NEW\r\n"
NOT_CREATED = b"Error: Could not open " + REPORT_NAME.encode() + b"\r\n"
LMNEW_NOT_CREATED = b"Error: Could not open LM.NEW\r\n"
NETDIR = os.path.join("R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB")


# name, NETDIR.TAB, standard output ("file" under the limit too, or "full"), the
# file-size limit, what is made beforehand ("report-dir": the host report file's
# name taken by a directory; "lmnew-dir": LM.NEW's), status, standard error, the
# files afterwards (a file that failed: the first LIMIT bytes of its text), and a
# file that must not be made
ROWS = [
    ("report-lmnew-and-stdout-reach-the-limit", TAB, "file", LIMIT, None, 8,
     LMNEW_FAILED + REPORT_FAILED + NO_STDOUT,
     {REPORT_NAME: REPORT[:LIMIT], "LM.NEW": USERS[:LIMIT], "stdout": CONSOLE[:LIMIT]}, None),
    ("report-and-stdout-reach-the-limit", TAB_NO_USERS, "file", LIMIT, None, 6,
     REPORT_FAILED + NO_STDOUT,
     {REPORT_NAME: models.tabscan(TAB_NO_USERS)[2][:LIMIT], "LM.NEW": b"",
      "stdout": models.tabscan(TAB_NO_USERS)[0][:LIMIT]}, None),
    ("report-not-created-and-stdout-full", TAB, "full", None, "report-dir", 6,
     NOT_CREATED + NO_STDOUT, {"LM.NEW": b""}, None),
    ("lmnew-not-created-and-stdout-full", TAB, "full", None, "lmnew-dir", 8,
     LMNEW_NOT_CREATED + NO_STDOUT, {}, REPORT_NAME),
]


def limits(size):
    def apply():
        # Past the limit a write fails with EFBIG, instead of the signal ending the run.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        if size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return apply


def run_row(row, program, root):
    name, tab, stdout, limit, setup, status, stderr, after, absent = row
    work = os.path.join(root, name)
    os.makedirs(os.path.dirname(os.path.join(work, NETDIR)))
    with open(os.path.join(work, NETDIR), "wb") as f:
        f.write(tab)
    if setup == "report-dir":
        os.mkdir(os.path.join(work, REPORT_NAME))
    elif setup == "lmnew-dir":
        os.mkdir(os.path.join(work, "LM.NEW"))
    out_path = os.path.join(work, "stdout") if stdout == "file" else "/dev/full"
    with open(out_path, "wb") as out, open(os.path.join(root, name + ".err"), "w+b") as err:
        proc = subprocess.Popen([program], cwd=work, env={"MV": "R\\"}, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err, preexec_fn=limits(limit))
        late = harness.wait_or_kill(proc, 60)
        if late:
            return [late]
        err.seek(0)
        problems = harness.outcome_problems(proc.returncode, None, err.read(), status,
                                            expected_stderr=stderr)
    problems += harness.file_problems(work, after)
    if absent and os.path.lexists(os.path.join(work, absent)):
        problems.append(f"{absent} exists")
    return problems


def main():
    return harness.table_main(__doc__, 'several outputs failing together', 'fault-outputs-', ROWS, run_row)


if __name__ == "__main__":
    sys.exit(main())
