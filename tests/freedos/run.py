#!/usr/bin/env python3
"""Runs the end-to-end cases against the DOS programs on the FreeDOS kernel, under qemu.

Drive C: is prepared as for DOSBox (tests/dosbox/batch.py: the programs under
C:\\BIN, per case a directory C:\\Tnnn, one RUN.BAT for every case), written
into a FAT16 hard-disk image, with the real read-only attribute on the files
a case wants read-only. FreeCOM, the FreeDOS shell, runs RUN.BAT; each case
ends with DOS's buffers written to the disk and its tag on COM1. When a case
sends no tag for a while, qemu is stopped, the case counts as hung, and a new
boot goes on with the case behind it. Drive B: is an empty floppy disk and
D: a hard disk with one cluster free, for the checks of full disks. At the end
the host copies the disk out and compares standard output, files and status
byte for byte. Cases that need what this machine cannot give are listed as
skipped, each with its reason.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Before this directory: run and typed_line are the DOSBox runner's modules.
sys.path[:0] = [os.path.join(HERE, "..", "dosbox"), os.path.join(HERE, "..", "e2e")]
import cases as case_files  # noqa: E402
import machine  # noqa: E402
from batch import FREECOM, DosRun, write_drive  # noqa: E402
from floppy import FLOPPY_CLUSTERS, floppy  # noqa: E402
from run import cannot_give, check_run, install_programs, pairs, read_statuses  # noqa: E402
from startup_checks import Drives, startup_checks  # noqa: E402

# Standard output into a file and the changed programs as in DOSBox, and real
# read-only files. A device whose writes fail cannot be given: FreeDOS asks
# Abort, Retry, Ignore, Fail? on the console, and once that is answered, the
# kernel reports the write as done.
GIVES = {"stdout-file", "changed-program", "read-only-file"}
DRIVES = Drives("B:", "D:", "FreeDOS cannot pose as DOS 2 for one program (DOSBox's VER SET)")
BOOT_SECONDS = 60


def run_boots(scratch, runs, c, d, case_seconds):
    """Boots until every run has had its turn; returns the tags of the runs that
    hung, the seconds taken and the number of boots, or stops with qemu's message
    when FreeDOS does not come up."""
    hung, boots, start, first = [], 0, time.monotonic(), 0
    floppy_path = os.path.join(scratch, "A.IMG")
    empty = os.path.join(scratch, "B.IMG")
    while first <= len(runs):
        label = runs[first].tag if first < len(runs) else "END"
        machine.boot_floppy(floppy_path, b"@echo off\r\necho BOOT>COM1\r\nC:\r\ncall C:\\RUN.BAT "
                            + label.encode() + b"\r\n")
        with open(empty, "wb") as f:
            f.write(floppy(FLOPPY_CLUSTERS))
        pc = machine.Machine(scratch, [floppy_path, empty], [c, d])
        boots += 1
        try:
            if not pc.wait(lambda log: b"BOOT" in log, BOOT_SECONDS):
                why = (f"qemu ended with status {pc.proc.returncode}" if not pc.running()
                       else f"FreeDOS did not start AUTOEXEC.BAT within {BOOT_SECONDS} s")
                raise SystemExit(f"the boot failed: {why}\nqemu: {pc.qemu_message() or '(no message)'}\n"
                                 f"screen:\n{pc.screen()}")
            seen = 0
            while True:
                marks = pc.com1().split()
                if b"DONE" in marks:
                    first = len(runs) + 1
                    break
                if len(marks) > seen:
                    seen = len(marks)
                    last = marks[-1].decode("latin-1")
                    first = next((i + 1 for i, run in enumerate(runs) if run.tag == last), first)
                if not pc.wait(lambda log: len(log.split()) > seen, case_seconds):
                    if not pc.running():
                        raise SystemExit(f"qemu ended during the cases: {pc.qemu_message()}")
                    print(f"{runs[first].tag} hung; the screen:\n{pc.screen()}\n")
                    hung.append(runs[first].tag)
                    first += 1
                    break
        finally:
            pc.stop()
    return hung, time.monotonic() - start, boots


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", action="append", default=[], help="TOOL=PATH of the .COM program")
    ap.add_argument("--unstamped", action="append", default=[], help="TOOL=PATH without integrity stamp")
    ap.add_argument("--probe", help="PATH of the DOS probe program for the start-up checks")
    ap.add_argument("--case-timeout", type=float, default=30,
                    help="seconds without a case ending before the case counts as hung")
    ap.add_argument("--keep", help="work in this (new) directory and leave it there")
    ap.add_argument("-k", dest="only", help="run only cases whose name contains this")
    ap.add_argument("files", nargs="+")
    opts = ap.parse_args()
    machine.need_tools()
    programs, unstamped = pairs(opts.program), pairs(opts.unstamped)

    scratch = os.path.abspath(opts.keep) if opts.keep else tempfile.mkdtemp(prefix="freedos-e2e-")
    root = os.path.join(scratch, "C")
    os.makedirs(root)
    try:
        dos_programs = install_programs(root, programs, unstamped, opts.probe)
        selected, skipped = case_files.select(opts.files, "dos", GIVES, programs, unstamped, opts.only,
                                              lambda case: cannot_give(case, opts.probe, FREECOM))
        runs = [DosRun(case, [(dos_programs[(case.tool, case.program)], case.args)]) for case in selected]
        if not opts.only:
            checks, not_here = startup_checks(dos_programs, DRIVES)
            runs += checks
            skipped += not_here
        readonly = []
        write_drive(root, runs, readonly, dos_programs.get(("probe", None)), FREECOM)

        c = machine.Disk(os.path.join(scratch, "C.IMG"), 130, 16, start=2048)
        c.copy_in(root)
        for path in readonly:
            c.read_only(os.path.relpath(path, root))
        d = machine.Disk(os.path.join(scratch, "D.IMG"), 8, 12, cluster_sectors=2)
        d.fill(1024)
        hung, seconds, boots = run_boots(scratch, runs, c, d, opts.case_timeout)

        out = os.path.join(scratch, "OUT")
        c.copy_out(out)
        statuses = read_statuses(out)
        finished = os.path.exists(os.path.join(out, "DONE.TXT"))
        passed = failed = 0
        for run in runs:
            lost = (f"it hung (nothing on COM1 for {opts.case_timeout:.0f} s) and qemu was stopped"
                    if run.tag in hung else "FreeDOS stopped before this case")
            if case_files.report(run.case, check_run(out, run, statuses, lost), f", C:\\{run.tag}"):
                passed += 1
            else:
                failed += 1
        for case, why in skipped:
            print(f"SKIP {case.tool}/{case.name}: {why}")
        if not finished:
            print("the batch file did not reach its end")
        print(f"{passed} passed, {failed} failed, {len(skipped)} skipped "
              f"({len(runs)} cases in {boots} FreeDOS boot{'s' if boots > 1 else ''} of {seconds:.1f} s)")
        return 0 if passed and not failed and finished else 1
    finally:
        if not opts.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
