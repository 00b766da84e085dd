#!/usr/bin/env python3
"""TABSCAN's outputs when they are its input, each other, or another run's.

An output that is NETDIR.TAB (a symbolic or hard link, or NETDIR.TAB a link to
the output) and a host report file that is LM.NEW are found before anything is
emptied: the run fails with that output's create-failure message and status
(8 for LM.NEW, 6 for the report file), and NETDIR.TAB and the other files stay
as they were. An output that another run has taken (an exclusive lock on POSIX,
held here by the test) is refused the same way, emptying nothing.

Two runs in one directory: the first, waiting for its console (a pipe read only
later), holds both files while the second runs; the second fails as LM.NEW's
create failure and leaves the files to the first, which ends with them whole.

Under Wine, with --wine (--wine32 for a 32-bit program), the Windows program
finds the same file by volume serial number and file index, and a second run
cannot open a file the first has open for writing. The locks held by this test
are POSIX locks, which Windows programs do not see: those rows run on POSIX only.

Usage: outputs_taken.py --tabscan PATH [--wine | --wine32]
"""
import argparse
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import models  # noqa: E402
from records import host, local, remote  # noqa: E402

NETDIR = "R/MHS/MAIL/PUBLIC/NETDIR.TAB"
TAB = host(name=b"HUB") + local(b"ANN", b"Ann") + remote(b"BOB", b"Bob", b"FAR")
DONE, _, REPORT, USERS = models.tabscan(TAB)
LMNEW_FAILED = (8, b"Error: Could not open LM.NEW\r\n")
REPORT_FAILED = (6, b"Error: Could not open HUB.MHS\r\n")
OLD_USERS = b"users of the run before\r\n"
OLD_REPORT = b"report of the run before\r\n"
TIMEOUT = 60


def symlink(target, name):
    def make(work):
        os.symlink(os.path.relpath(os.path.join(work, target), os.path.dirname(os.path.join(work, name))),
                   os.path.join(work, name))
    return make


def hard_link(target, name):
    def make(work):
        os.link(os.path.join(work, target), os.path.join(work, name))
    return make


def netdir_as(name):
    """NETDIR.TAB moved to name, and a link to it in its place."""
    def make(work):
        os.rename(os.path.join(work, NETDIR), os.path.join(work, name))
        symlink(name, NETDIR)(work)
    return make


def locked(name):
    def make(work, held):
        fd = os.open(os.path.join(work, name), os.O_RDWR)
        fcntl.flock(fd, fcntl.LOCK_EX)
        held.append(fd)
    return make


# name, files before (beside NETDIR.TAB), how the aliases are made, (status,
# console), the files afterwards (NETDIR.TAB stays TAB unless named; None: absent)
ALIASES = [
    ("lmnew-symlink-to-netdir", {}, symlink(NETDIR, "LM.NEW"), LMNEW_FAILED, {"HUB.MHS": None}),
    ("lmnew-hard-link-to-netdir", {}, hard_link(NETDIR, "LM.NEW"), LMNEW_FAILED, {"HUB.MHS": None}),
    ("netdir-symlink-to-lmnew", {}, netdir_as("LM.NEW"), LMNEW_FAILED,
     {"LM.NEW": TAB, "HUB.MHS": None}),
    ("report-symlink-to-netdir", {"LM.NEW": OLD_USERS}, symlink(NETDIR, "HUB.MHS"), REPORT_FAILED,
     {"LM.NEW": OLD_USERS}),
    ("report-hard-link-to-netdir", {"LM.NEW": OLD_USERS}, hard_link(NETDIR, "HUB.MHS"), REPORT_FAILED,
     {"LM.NEW": OLD_USERS}),
    ("netdir-symlink-to-report", {"LM.NEW": OLD_USERS}, netdir_as("HUB.MHS"), REPORT_FAILED,
     {"LM.NEW": OLD_USERS, "HUB.MHS": TAB}),
    ("report-hard-link-to-lmnew", {"LM.NEW": OLD_USERS}, hard_link("LM.NEW", "HUB.MHS"), REPORT_FAILED,
     {"LM.NEW": OLD_USERS}),
    ("report-symlink-to-lmnew", {"LM.NEW": OLD_USERS}, symlink("LM.NEW", "HUB.MHS"), REPORT_FAILED,
     {"LM.NEW": OLD_USERS}),
    ("lmnew-symlink-to-report", {"HUB.MHS": OLD_REPORT}, symlink("HUB.MHS", "LM.NEW"), REPORT_FAILED,
     {"HUB.MHS": OLD_REPORT}),
    # Links to files that are none of the others are followed (output_files.py).
    ("report-hard-link-elsewhere", {"LM.NEW": OLD_USERS, "old.txt": OLD_REPORT},
     hard_link("old.txt", "HUB.MHS"), (0, DONE), {"LM.NEW": USERS, "HUB.MHS": REPORT, "old.txt": REPORT}),
]

# name, files before, the file another run holds, (status, console), files afterwards
HELD = [
    ("lmnew-held", {"LM.NEW": OLD_USERS, "HUB.MHS": OLD_REPORT}, locked("LM.NEW"), LMNEW_FAILED,
     {"LM.NEW": OLD_USERS, "HUB.MHS": OLD_REPORT}),
    ("report-held", {"LM.NEW": OLD_USERS, "HUB.MHS": OLD_REPORT}, locked("HUB.MHS"), REPORT_FAILED,
     {"LM.NEW": OLD_USERS, "HUB.MHS": OLD_REPORT}),
]


def setup(root, name, before):
    work = os.path.join(root, name)
    os.makedirs(os.path.join(work, os.path.dirname(NETDIR)))
    with open(os.path.join(work, NETDIR), "wb") as f:
        f.write(TAB)
    for path, content in before.items():
        with open(os.path.join(work, path), "wb") as f:
            f.write(content)
    return work


def after_problems(work, after, tab=TAB):
    expected = dict({NETDIR: tab}, **after)
    problems = harness.file_problems(work, {p: c for p, c in expected.items() if c is not None})
    problems += [f"{p} exists" for p, c in expected.items() if c is None and os.path.lexists(os.path.join(work, p))]
    return problems


def run(argv, work, stdout=subprocess.PIPE):
    return subprocess.Popen(argv, cwd=work, env=ENV, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=subprocess.PIPE)


def outcome(proc, expected):
    try:
        out, err = proc.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return [f"no end within {TIMEOUT} s"]
    status, console = expected
    if WINE:
        err = b""  # Wine's own messages
    return harness.outcome_problems(proc.returncode, out, err, status, console)


def two_runs(argv, root):
    """The first run waits for its console while the second runs in its directory."""
    # Enough host records that the console lines fill standard output's buffer
    # (128 KiB) and the pipe behind it: the first run then waits, files taken.
    tab = b"".join(host(name=b"HUB", desc=b"host %d" % i) + local(b"U%d" % i, b"User %d" % i)
                   for i in range(20000))
    done, _, report, users = models.tabscan(tab)
    work = setup(root, "two-runs", {})
    with open(os.path.join(work, NETDIR), "wb") as f:
        f.write(tab)
    first = run(argv, work)
    os.set_blocking(first.stdout.fileno(), False)
    start = time.monotonic()
    waited = b""
    while time.monotonic() - start < TIMEOUT and not waited:
        time.sleep(0.2)
        try:
            waited = os.read(first.stdout.fileno(), 1)
        except BlockingIOError:
            pass
    time.sleep(1)  # the pipe full again
    if not os.path.exists(os.path.join(work, "HUB.MHS")):
        first.kill()
        first.communicate()
        return ["the first run did not wait with its files taken"]
    problems = [f"second run: {p}" for p in outcome(run(argv, work), LMNEW_FAILED)]
    os.set_blocking(first.stdout.fileno(), True)
    out, err = first.communicate(timeout=TIMEOUT)
    problems += [f"first run: {p}" for p in harness.outcome_problems(
        first.returncode, waited + out, b"" if WINE else err, 0, done)]
    return problems + after_problems(work, {"LM.NEW": users, "HUB.MHS": report}, tab)


def main():
    global ENV, WINE
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tabscan", required=True)
    ap.add_argument("--wine", action="store_true")
    ap.add_argument("--wine32", action="store_true")
    opts = ap.parse_args()
    argv = [os.path.abspath(opts.tabscan)]
    WINE = opts.wine or opts.wine32
    table = harness.Table("outputs that are the input, each other, or another run's")
    with tempfile.TemporaryDirectory(prefix="fault-taken-") as root:
        ENV = {"MV": "R\\", "PATH": os.environ.get("PATH", "")}
        if WINE:
            loaders = ("/usr/lib/wine/wine", "wine") if opts.wine32 else ("wine64", "/usr/lib/wine/wine64")
            loader = next(filter(None, map(shutil.which, loaders)), None)
            if loader is None:
                print("skipped: no Wine loader")
                return 77
            ENV.update(WINEPREFIX=os.path.join(root, "prefix"), WINEDEBUG="-all",
                       HOME=os.environ.get("HOME", root))
            subprocess.run([loader, "wineboot", "-i"], env=ENV, capture_output=True, timeout=300)
            argv = [loader] + argv
        for name, before, make, expected, after in ALIASES:
            work = setup(root, name, before)
            make(work)
            table.row(name, outcome(run(argv, work), expected) + after_problems(work, after))
        for name, before, make, expected, after in [] if WINE else HELD:
            work = setup(root, name, before)
            held = []
            make(work, held)
            problems = outcome(run(argv, work), expected) + after_problems(work, after)
            for fd in held:
                os.close(fd)
            table.row(name, problems)
        table.row("two-runs-in-one-directory", two_runs(argv, root))
    return table.exit_status()


if __name__ == "__main__":
    sys.exit(main())
