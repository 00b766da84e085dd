#!/usr/bin/env python3
"""Files and directories the user may not use: NETDIR.TAB or the list without read
permission, a directory on the way to NETDIR.TAB that cannot be searched, a current
directory that cannot be written, a host report file owned by another user. Each
tool must say so with its message and status and leave nothing behind.

Run as root, the programs run as the user nobody (setpriv), since root reads every
file; without setpriv the test is skipped (exit status 77).

Usage: unreadable.py --tabscan PATH --linepick PATH
"""
import argparse
import os
import pwd
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from cases import tree  # noqa: E402
from records import host, local  # noqa: E402

SKIPPED = 77
TAB = "R/MHS/MAIL/PUBLIC/NETDIR.TAB"
OPEN_FAILED = (b"Error: Could not open R\\MHS\\MAIL\\PUBLIC\\NETDIR.TAB\r\n"
               b"Perhaps, there is insufficient security to access.\r\n")

# name, tool, arguments, environment, files (path, content, mode), directory modes
# (path, mode) set after the files, status, standard output, files the run must
# leave with their content (all others it must not make).
ROWS = [
    ("netdir-without-read-permission", "tabscan", [], {"MV": "R\\"},
     [(TAB, host(name=b"HUB"), 0o000)], [], 8, OPEN_FAILED, {}),
    ("netdir-directory-cannot-be-searched", "tabscan", [], {"MV": "R\\"},
     [(TAB, host(name=b"HUB"), 0o644)], [("R/MHS/MAIL/PUBLIC", 0o666)], 8, OPEN_FAILED, {}),
    ("current-directory-not-writable", "tabscan", [], {"MV": "R\\"},
     [(TAB, host(name=b"HUB"), 0o644)], [(".", 0o555)], 8, b"Error: Could not open LM.NEW\r\n", {}),
    ("report-file-of-another-user", "tabscan", [], {"MV": "R\\"},
     [(TAB, host(name=b"HUB") + local(b"ANN", b"Ann"), 0o644), ("HUB.MHS", b"kept", "owned")],
     [], 6, b"Error: Could not open HUB.MHS\r\n", {"LM.NEW": b"", "HUB.MHS": b"kept"}),
    ("list-without-read-permission", "linepick", ["kraus"], {"LINEPICK": "LIST.TXT"},
     [("LIST.TXT", b":Header\r\nAnna Kraus\r\n", 0o000)], [], 0,
     b"\r\nError:  Could not open LIST.TXT\r\n", {}),
]


def drop_privileges():
    """The command prefix that runs a program as an ordinary user, or None with the reason."""
    if os.geteuid() != 0:
        return [], None
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None, "running as root without setpriv, so no ordinary user can be taken"
    nobody = pwd.getpwnam("nobody")
    return [setpriv, f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"], None


def run_row(row, prefix, programs, root):
    name, tool, args, env, files, dir_modes, status, stdout, leaves = row
    work = os.path.join(root, name, "work")
    os.makedirs(work)
    # The programs are copied where the ordinary user can run them.
    program = os.path.join(root, name, tool)
    shutil.copy2(programs[tool], program)
    os.chmod(program, 0o755)
    for path, content, mode in files:
        full = os.path.join(work, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(content)
        if mode == "owned":
            # Another user's file with write permission for its owner only.
            os.chmod(full, 0o644)
            if os.geteuid() != 0:
                return ["needs root to give a file to another user"], "skipped"
        else:
            os.chmod(full, mode)
    for top, dirs, _ in os.walk(os.path.join(root, name)):
        for d in dirs:
            os.chmod(os.path.join(top, d), 0o777 if prefix else 0o755)
    os.chmod(os.path.join(root, name), 0o755)
    for path, mode in dir_modes:
        os.chmod(os.path.join(work, path), mode)
    before = tree(work)

    run = harness.run(prefix + [program] + args, work, env)
    problems = harness.outcome_problems(run.status, run.stdout, run.stderr, status, stdout)
    for path, mode in dir_modes:
        os.chmod(os.path.join(work, path), 0o755)
    problems += harness.file_problems(work, leaves)
    extra = sorted(tree(work) - before - set(leaves))
    if extra:
        problems.append(f"unexpected files: {extra}")
    return problems, None


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tabscan", required=True)
    ap.add_argument("--linepick", required=True)
    opts = ap.parse_args()
    prefix, why = drop_privileges()
    if prefix is None:
        print(f"SKIP unreadable files: {why}")
        return SKIPPED
    table = harness.Table("files the user may not read or write" +
                          (" (run as nobody)" if prefix else ""))
    programs = {"tabscan": os.path.abspath(opts.tabscan), "linepick": os.path.abspath(opts.linepick)}
    root = tempfile.mkdtemp(prefix="fault-unreadable-")
    try:
        os.chmod(root, 0o755)
        for row in ROWS:
            problems, skipped = run_row(row, prefix, programs, root)
            if skipped:
                print(f"SKIP {row[0]}: {problems[0]}")
                continue
            table.row(row[0], problems)
    finally:
        for top, dirs, _ in os.walk(root):
            for d in dirs:
                os.chmod(os.path.join(top, d), 0o755)
        shutil.rmtree(root, ignore_errors=True)
    return table.exit_status()


if __name__ == "__main__":
    sys.exit(main())
