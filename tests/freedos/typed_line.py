#!/usr/bin/env python3
"""LINEPICK's prompt typed at the console of FreeDOS, under qemu: the rows of
tests/dosbox/typed_line.py, each in a boot of its own. What is left of the line
after the character that ended the search text must not reach FreeCOM, which
reads it as its next command; a line typed ahead must.

KEYS.COM puts the row's keystrokes into the BIOS keyboard buffer, where the
FreeDOS console driver reads them as typed keys, before LINEPICK runs as the
last line of AUTOEXEC.BAT with its output in a file. Then FreeCOM reads the
keyboard: a leftover "DIR>X" makes the file X. The permanent shell cannot EXIT,
so the row's last line, EXIT in DOSBox, is Q here: Q.BAT writes DOS's buffers
to the disk and DONE to COM1. A row that hangs is cut off by a timeout.

Usage: typed_line.py --linepick LINEPICK.COM
"""
import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Before this directory: run and typed_line are the DOSBox runner's modules.
sys.path[:0] = [os.path.join(HERE, "..", "dosbox"), os.path.join(HERE, "..", "e2e")]
import machine  # noqa: E402
from batch import FLUSH_COM  # noqa: E402
from typed_line import LIST, keys_program, outcome_problems, run_rows  # noqa: E402

# The boot has a limit of its own, as in run.py: under a loaded host, qemu can
# take longer to bring FreeDOS up than a row takes to run.
BOOT_SECONDS = 60
TIMEOUT = 30
AUTOEXEC = b"@echo off\r\necho BOOT>COM1\r\nC:\r\nset LINEPICK=C:\\LIST.TXT\r\nKEYS\r\n>OUT.TXT LINEPICK\r\n"
Q_BAT = b"@echo off\r\nC:\\FLUSH.COM\r\necho DONE>COM1\r\n"


def run_row(row, program, scratch):
    name, keys, output, made, not_made = row
    if not keys.endswith("EXIT\r"):
        return ["the row does not end with EXIT"]
    keys = keys[:-len("EXIT\r")] + "Q\r"
    row_dir = os.path.join(scratch, name)
    drive = os.path.join(row_dir, "C")
    os.makedirs(drive)
    for file_name, content in (("LINEPICK.COM", open(program, "rb").read()), ("KEYS.COM", keys_program(keys)),
                               ("LIST.TXT", LIST), ("Q.BAT", Q_BAT), ("FLUSH.COM", FLUSH_COM)):
        with open(os.path.join(drive, file_name), "wb") as f:
            f.write(content)
    c = machine.Disk(os.path.join(row_dir, "C.IMG"), 8, 12)
    c.copy_in(drive)
    floppy = os.path.join(row_dir, "A.IMG")
    machine.boot_floppy(floppy, AUTOEXEC)
    pc = machine.Machine(row_dir, [floppy], [c])
    try:
        if not pc.wait(lambda log: b"BOOT" in log, BOOT_SECONDS):
            if not pc.running():
                return [f"qemu ended: {pc.qemu_message()}"]
            return [f"FreeDOS did not start AUTOEXEC.BAT within {BOOT_SECONDS} s; the screen:\n{pc.screen()}"]
        if not pc.wait(lambda log: b"DONE" in log, TIMEOUT):
            if not pc.running():
                return [f"qemu ended: {pc.qemu_message()}"]
            return [f"FreeDOS still running after {TIMEOUT} s: a read waited for a line never typed; "
                    f"the screen:\n{pc.screen()}"]
    finally:
        pc.stop()
    out = os.path.join(row_dir, "OUT")
    c.copy_out(out)
    return outcome_problems(out, output, made, not_made)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--linepick", required=True)
    opts = ap.parse_args()
    machine.need_tools()
    with tempfile.TemporaryDirectory(prefix="freedos-typed-") as scratch:
        return run_rows("the prompt typed at the FreeDOS console",
                        lambda row: run_row(row, os.path.abspath(opts.linepick), scratch))


if __name__ == "__main__":
    sys.exit(main())
