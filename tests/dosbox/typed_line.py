#!/usr/bin/env python3
"""LINEPICK's prompt typed at the DOS console, in DOSBox: what is left of the line
after the character that ended the search text must not reach the shell, which
reads it as its next command; a line typed ahead must.

A tiny program, KEYS.COM, puts each row's keystrokes into the BIOS keyboard
buffer (INT 16h, AH=05h; it holds 15) before LINEPICK runs from AUTOEXEC with
its output in a file. When AUTOEXEC has ended, the shell reads the keyboard: a
leftover "DIR>X" makes the file X, and the last line typed, EXIT, ends DOSBox.
A row that hangs is cut off by a timeout.

Usage: typed_line.py --linepick LINEPICK.COM
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

PROMPT = b"Type text to search for -> \r\n"
LIST = b":Header\r\nAnna Kraus\r\nBob Miller\r\n"
KRA = PROMPT + b":Header\r\nAnna Kraus\r\n"
TIMEOUT = 30
# Scan codes where the shell or DOS might look at them; any other key goes as "A".
SCAN = {"\t": 0x0F, "\r": 0x1C, "\x1a": 0x2C}

# name, keys typed, LINEPICK's output, files the shell's commands must have made,
# files they must not have made
ROWS = [
    ("tab-then-a-command", "k\tDIR>X\rEXIT\r", KRA, [], ["X"]),
    ("byte-above-127-then-a-command", "M\xfcDIR>X\rEXIT\r", PROMPT + b":Header\r\nBob Miller\r\n", [], ["X"]),
    ("ctrl-z-then-a-command", "k\x1aDIR>X\rEXIT\r", KRA, [], ["X"]),
    ("whole-line", "kra\rEXIT\r", KRA, [], []),
    ("line-typed-ahead-stays", "k\tX\rDIR>Y\rEXIT\r", KRA, ["Y"], ["X"]),
]

CONF = """[sdl]
output=surface
waitonerror=false
[dosbox]
memsize=16
[cpu]
core=dynamic
cycles=fixed 20000000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
keyboardlayout=none
[autoexec]
mount c "{mount}"
c:
set LINEPICK=C:\\LIST.TXT
KEYS
LINEPICK > OUT.TXT
"""


def keys_program(keys):
    """A .COM file that stores each key in the BIOS keyboard buffer, then ends."""
    code = b""
    for key in keys:
        # mov ah,05h; mov cx,scan:ascii; int 16h
        code += bytes([0xB4, 0x05, 0xB9, ord(key), SCAN.get(key, 0x1E), 0xCD, 0x16])
    return code + bytes([0xCD, 0x20])  # int 20h


def run_row(row, program, root, dosbox):
    name, keys, output, made, not_made = row
    if len(keys) > 15:
        return [f"{len(keys)} keys, more than the BIOS buffer holds"]
    drive = os.path.join(root, name)
    os.makedirs(drive)
    shutil.copy(program, os.path.join(drive, "LINEPICK.COM"))
    with open(os.path.join(drive, "KEYS.COM"), "wb") as f:
        f.write(keys_program(keys))
    with open(os.path.join(drive, "LIST.TXT"), "wb") as f:
        f.write(LIST)
    conf = os.path.join(root, name + ".conf")
    with open(conf, "w") as f:
        f.write(CONF.replace("{mount}", drive))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    try:
        subprocess.run([dosbox, "-conf", conf], env=env, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return [f"DOSBox still running after {TIMEOUT} s: a read waited for a line never typed"]
    return outcome_problems(drive, output, made, not_made)


def outcome_problems(drive, output, made, not_made):
    """What differs on the drive after a row: LINEPICK's output in OUT.TXT, the files
    the line typed ahead makes at the shell, none of what the rest of the line would."""
    problems = []
    try:
        with open(os.path.join(drive, "OUT.TXT"), "rb") as f:
            got = f.read()
    except OSError:
        got = None
    if got != output:
        problems.append(f"output {got!r}, expected {output!r}")
    for file_name in made:
        if not os.path.exists(os.path.join(drive, file_name)):
            problems.append(f"the line typed ahead did not reach the shell: no {file_name}")
    for file_name in not_made:
        if os.path.exists(os.path.join(drive, file_name)):
            problems.append(f"the rest of the line reached the shell: {file_name} made")
    return problems


def run_rows(title, run):
    """Runs every row with run, which returns its problems; prints each outcome and
    the counts, and returns the exit status."""
    failures = 0
    print(title)
    for row in ROWS:
        problems = run(row)
        print(("FAIL " if problems else "ok   ") + row[0])
        for p in problems:
            print("    " + p)
        failures += bool(problems)
    print(f"{len(ROWS) - failures} passed, {failures} failed")
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--linepick", required=True)
    opts = ap.parse_args()
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        raise SystemExit("dosbox not found: install the dosbox package")
    with tempfile.TemporaryDirectory(prefix="dosbox-typed-") as root:
        return run_rows("the prompt typed at the DOS console",
                        lambda row: run_row(row, os.path.abspath(opts.linepick), root, dosbox))


if __name__ == "__main__":
    sys.exit(main())
