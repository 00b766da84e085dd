#!/usr/bin/env python3
"""TABSCAN's output names taken by what is not a regular file, and by symbolic links.

A FIFO, a socket, a device or a directory under the name of LM.NEW or of the host
report file is refused at once, with the create-failure message and its status,
and the open never waits: a FIFO that nobody reads would hold it forever. A
symbolic link is followed as the shell's ">" follows it: an existing target is
emptied and written, a missing one is made; a target that cannot be written is
refused like the name itself. Each row runs under a timeout, so a hang fails it.

Usage: output_files.py --tabscan PATH
"""
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local  # noqa: E402

TAB = host(name=b"HUB") + local(b"ANN", b"Ann") + local(b"BOB", b"Bob")
DONE, REPORT_NAME, REPORT, USERS = models.tabscan(TAB)
REPORT_NAME = os.fsdecode(REPORT_NAME)
LMNEW_FAILED = (8, b"Error: Could not open LM.NEW\r\n")
REPORT_FAILED = (6, b"Error: Could not open HUB.MHS\r\n")
TIMEOUT = 20


def fifo(path, _):
    os.mkfifo(path)


def sock(path, held):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(path)
    s.listen(1)
    held.append(s)


def fifo_with_reader(path, held):
    os.mkfifo(path)
    held.append(os.open(path, os.O_RDONLY | os.O_NONBLOCK))


def link_to(target):
    def link(path, _):
        os.symlink(target, path)
    return link


def directory(path, _):
    os.mkdir(path)


# name, output name, how it is made, files made beforehand (relative to the row's
# directory, the program runs in its work/; a name ending in "/" is a directory),
# (status, console) expected, files that must hold this afterwards (None: must
# not exist; "elsewhere/..." beside work/, the others in it)
ROWS = [
    ("lmnew-fifo-without-reader", "LM.NEW", fifo, {}, LMNEW_FAILED, {REPORT_NAME: None}),
    ("lmnew-fifo-with-reader", "LM.NEW", fifo_with_reader, {}, LMNEW_FAILED, {REPORT_NAME: None}),
    ("report-fifo-without-reader", REPORT_NAME, fifo, {}, REPORT_FAILED, {"LM.NEW": b""}),
    ("report-fifo-with-reader", REPORT_NAME, fifo_with_reader, {}, REPORT_FAILED, {"LM.NEW": b""}),
    ("lmnew-socket", "LM.NEW", sock, {}, LMNEW_FAILED, {REPORT_NAME: None}),
    ("report-socket", REPORT_NAME, sock, {}, REPORT_FAILED, {"LM.NEW": b""}),
    ("lmnew-link-to-null-device", "LM.NEW", link_to("/dev/null"), {}, LMNEW_FAILED, {REPORT_NAME: None}),
    ("report-link-to-null-device", REPORT_NAME, link_to("/dev/null"), {}, REPORT_FAILED, {"LM.NEW": b""}),
    ("lmnew-link-to-directory", "LM.NEW", link_to("../elsewhere"), {"elsewhere/": b""}, LMNEW_FAILED,
     {REPORT_NAME: None}),
    ("lmnew-directory", "LM.NEW", directory, {}, LMNEW_FAILED, {REPORT_NAME: None}),
    # Links followed both ways.
    ("lmnew-link-to-file-elsewhere", "LM.NEW", link_to("../elsewhere/users.txt"),
     {"elsewhere/users.txt": b"old and longer than what replaces it " * 10}, (0, DONE),
     {"elsewhere/users.txt": USERS, REPORT_NAME: REPORT}),
    ("lmnew-link-to-missing-file", "LM.NEW", link_to("../elsewhere/users.txt"), {"elsewhere/": b""},
     (0, DONE), {"elsewhere/users.txt": USERS, REPORT_NAME: REPORT}),
    ("report-link-to-missing-file", REPORT_NAME, link_to("../elsewhere/hub.txt"), {"elsewhere/": b""},
     (0, DONE), {"elsewhere/hub.txt": REPORT, "LM.NEW": USERS}),
    ("lmnew-link-into-missing-directory", "LM.NEW", link_to("../nowhere/users.txt"), {}, LMNEW_FAILED,
     {REPORT_NAME: None}),
    ("lmnew-link-to-read-only-file", "LM.NEW", link_to("../elsewhere/users.txt"),
     {"elsewhere/users.txt": b"kept"}, LMNEW_FAILED, {"elsewhere/users.txt": b"kept", REPORT_NAME: None}),
]
READ_ONLY = {"lmnew-link-to-read-only-file": "elsewhere/users.txt"}


def run_row(row, program, root):
    name, output, make, before, (status, console), after = row
    case = os.path.join(root, name)
    work = os.path.join(case, "work")
    os.makedirs(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC"))
    with open(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"), "wb") as f:
        f.write(TAB)
    for path, content in before.items():
        full = os.path.join(case, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if not path.endswith("/"):
            with open(full, "wb") as f:
                f.write(content)
    if name in READ_ONLY:
        os.chmod(os.path.join(case, READ_ONLY[name]), 0o444)
    held = []
    make(os.path.join(work, output), held)
    problems = []
    try:
        proc = subprocess.run([program], cwd=work, env={"MV": "R\\"}, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return [f"no end within {TIMEOUT} s"]
    finally:
        for h in held:
            if isinstance(h, int):
                try:
                    got = os.read(h, 4096)
                except BlockingIOError:
                    got = b""
                if got:
                    problems.append(f"the FIFO's reader got {got[:60]!r}")
                os.close(h)
            else:
                h.close()
    problems += harness.outcome_problems(proc.returncode, proc.stdout, proc.stderr, status, console)
    for path, content in after.items():
        full = os.path.join(work, path) if not path.startswith("elsewhere/") else os.path.join(case, path)
        if content is None:
            if os.path.lexists(full):
                problems.append(f"{path} exists")
            continue
        if not os.path.isfile(full):
            problems.append(f"{path} missing")
            continue
        with open(full, "rb") as f:
            if f.read() != content:
                problems.append(f"{path} does not hold what it should")
    if make.__name__ == "link" and not os.path.islink(os.path.join(work, output)):
        problems.append(f"the link {output} was replaced")
    return problems


def main():
    return harness.table_main(__doc__, 'output names that are not regular files, and symbolic links', 'fault-output-', ROWS, run_row)


if __name__ == "__main__":
    sys.exit(main())
