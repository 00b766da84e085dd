#!/usr/bin/env python3
"""LINEPICK's prompt read from a terminal: the text stops at the first control
character or byte above 127, or after 60 characters, and what is left of that line
must not stay in the terminal, where the shell would run it as a command (typing
`kra<Tab>date` ran `date`). Lines typed ahead stay for the shell; from a pipe the
rest stays unread.

Each row types its bytes into a pseudo-terminal (or a pipe) that is LINEPICK's
standard input, runs it and then reads what is left there.

Usage: terminal_prompt.py --linepick PATH
"""
import argparse
import fcntl
import os
import pty
import subprocess
import sys
import tempfile
import termios

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LIST = b":Header\r\nAnna Kraus\r\nBob Miller\r\n"
PROMPT = b"Type text to search for -> \r\n"
KRA = PROMPT + b":Header\r\nAnna Kraus\r\n"
TIMEOUT = 20

# name, standard input ("tty", "tty-without-suspend" or "pipe"), bytes typed,
# standard output, bytes left
ROWS = [
    ("tab-then-a-command", "tty", b"kra\tdate\n", KRA, b""),
    ("byte-above-127-then-the-rest", "tty", b"M\xfcller\n", PROMPT + b":Header\r\nBob Miller\r\n", b""),
    ("sixty-letters-then-a-command", "tty", b"A" * 60 + b"echo $((6*7))\n", PROMPT + b":Header\r\n", b""),
    ("sixty-letters-and-the-line-end", "tty", b"A" * 60 + b"\n", PROMPT + b":Header\r\n", b""),
    ("carriage-return-then-a-command", "tty", b"kra\x16\rdate\n", KRA, b""),
    ("line-typed-ahead-stays", "tty", b"kra\tdate\nsecond line\n", KRA, b"second line\n"),
    ("whole-line-leaves-the-next", "tty", b"kra\nnext\n", KRA, b"next\n"),
    # A line ended by Ctrl-D has no line end: nothing is waited for.
    ("line-ended-by-ctrl-d", "tty", b"kra\t\x04", KRA, b""),
    ("empty-line", "tty", b"\nnext\n", PROMPT, b"next\n"),
    # With the suspend key switched off, Ctrl-Z is a byte, which ends the text
    # stream; the rest of its line goes all the same.
    ("ctrl-z-then-a-command", "tty-without-suspend", b"kra\x1adate\n", KRA, b""),
    # From a pipe nothing beyond the text is read.
    ("pipe-keeps-the-rest", "pipe", b"kra\tdate\n", KRA, b"date\n"),
]


def left_in_terminal(fd):
    """What can still be read from the terminal's side fd, without waiting."""
    flags = fcntl.fcntl(fd, fcntl.F_GETFL)
    fcntl.fcntl(fd, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    left = b""
    while True:
        try:
            got = os.read(fd, 4096)
        except (BlockingIOError, OSError):
            break
        if not got:
            break
        left += got
    return left


def run_row(row, program, work):
    name, kind, typed, stdout, left = row
    if kind.startswith("tty"):
        controller, terminal = pty.openpty()
        if kind == "tty-without-suspend":
            attrs = termios.tcgetattr(terminal)
            attrs[6][termios.VSUSP] = b"\0"
            termios.tcsetattr(terminal, termios.TCSANOW, attrs)
        os.write(controller, typed)
    else:
        terminal, writer = os.pipe()
        os.write(writer, typed)
        os.close(writer)
    problems = []
    try:
        proc = subprocess.run([program], cwd=work, env={"LINEPICK": "LIST.TXT"}, stdin=terminal,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        problems.append(f"no end within {TIMEOUT} s")
        proc = None
    rest = left_in_terminal(terminal)
    os.close(terminal)
    if kind.startswith("tty"):
        os.close(controller)
    if proc is None:
        return problems
    problems += harness.outcome_problems(proc.returncode, proc.stdout, proc.stderr, 0, stdout)
    if rest != left:
        problems.append(f"left for the shell: {rest!r}, expected {left!r}")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--linepick", required=True)
    opts = ap.parse_args()
    program = os.path.abspath(opts.linepick)
    table = harness.Table("the prompt read from a terminal")
    with tempfile.TemporaryDirectory(prefix="fault-terminal-") as work:
        with open(os.path.join(work, "LIST.TXT"), "wb") as f:
            f.write(LIST)
        for row in ROWS:
            table.row(row[0], run_row(row, program, work))
    return table.exit_status()


if __name__ == "__main__":
    sys.exit(main())
