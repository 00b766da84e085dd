#!/usr/bin/env python3
"""Runs the end-to-end cases against the DOS programs, all in one DOSBox session.

The host prepares drive C: beforehand (batch.py): the programs under C:\\BIN,
per case a directory C:\\Tnnn with its files, and one batch file, RUN.BAT,
that runs every case and records its ERRORLEVEL. The checks of the DOS
start-up (startup_checks.py) run in the same session. Drive A: is an empty
floppy disk image and drive B: one with a single cluster free, for the checks
of full disks (floppy.py). A marker file written at the very end, and a
host-side timeout, tell a finished run from one that hung. Afterwards the host
compares standard output, files and status byte for byte. Cases that need what
DOSBox cannot give are listed as skipped, each with its reason.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import cases as case_files  # noqa: E402
from batch import DOSBOX, TAIL_MAX, WORK, DosRun, drive_path, set_problem, unsafe_in_batch, write_drive  # noqa: E402
from floppy import FLOPPY_CLUSTERS, floppy  # noqa: E402
from startup_checks import DOSBOX_DRIVES, startup_checks  # noqa: E402

DOS_NAME_CHARS = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~")
# What this runner gives a case beyond the common ground (cases.NEEDS): standard
# output always goes into a file or to COM1, whose writes fail, and the changed
# copies of the programs lie under C:\BIN\X. Read-only files are added where
# the host can make files immutable.
GIVES = {"stdout-file", "unwritable-stdout", "changed-program"}


def is_8_3(name):
    """Whether a path with "/" consists of upper-case 8.3 names only."""
    for part in name.split("/"):
        stem, dot, ext = part.partition(".")
        if not stem or len(stem) > 8 or len(ext) > 3 or (dot and not ext) or "." in ext:
            return False
        if not set((stem + ext).encode("latin-1")) <= DOS_NAME_CHARS:
            return False
    return True


def cannot_give(case, probe, shell=DOSBOX):
    """Why the batch file cannot give this case to the shell, or None; probe: whether
    the probe program is there to set the variables that SET cannot."""
    why = unsafe_in_batch(case.args, shell)
    if why:
        return "the command line " + why
    # The shell drops blanks and tabs at the end of a line; that matters only
    # where they belong to an argument, inside an unclosed quote.
    if case_files.split_command_line(case.args.rstrip(b" \t")) != case_files.split_command_line(case.args):
        return f"the command line ends in blanks inside a quote, which {shell.name} drops"
    if 1 + len(case.args.rstrip(b" \t")) > TAIL_MAX:
        return f"the command line is longer than the {TAIL_MAX} characters of a DOS command tail"
    for name, value in case.env.items():
        # The probe puts such variables into the shell's environment itself.
        why = set_problem(name, value, shell)
        if why and (not probe or b"\0" in name + value):
            return why
    for name in [n for n, _ in case.files] + case.dirs + list(case.expect) + case.absent:
        if not is_8_3(drive_path(name) or name.upper()):
            return f"{name} is not an 8.3 name"
    return None


def chattr_works(scratch):
    """Whether files can be made immutable, which DOSBox honours as read-only."""
    if shutil.which("chattr") is None:
        return False
    probe = os.path.join(scratch, "probe")
    with open(probe, "wb"):
        pass
    ok = subprocess.run(["chattr", "+i", probe], capture_output=True).returncode == 0
    if ok:
        subprocess.run(["chattr", "-i", probe], capture_output=True)
    os.remove(probe)
    return ok


def corrupt_copy(src, dst):
    """The program with one bit changed in the middle of its longest text, a
    message: a changed instruction could derail the run before the check."""
    data = bytearray(open(src, "rb").read())
    runs = [m.span() for m in re.finditer(rb"[ -~]{16,}", bytes(data))]
    start, end = max(runs, key=lambda r: r[1] - r[0]) if runs else (0, len(data))
    data[(start + end) // 2] ^= 0x01
    with open(dst, "wb") as f:
        f.write(data)


def install_programs(root, programs, unstamped, probe):
    """C:\\BIN\\<NAME>.COM, and the unstamped and corrupt ones under BIN\\U and BIN\\X;
    the probe, when there is one, as C:\\BIN\\DOSPROBE.COM."""
    dos = {}
    for tool, path in programs.items():
        name = tool.upper() + ".COM"
        for sub, kind in (("", None), ("X", "corrupt")):
            os.makedirs(os.path.join(root, "BIN", sub), exist_ok=True)
            target = os.path.join(root, "BIN", sub, name)
            if kind == "corrupt":
                corrupt_copy(path, target)
            else:
                shutil.copyfile(path, target)
            dos[(tool, kind)] = "C:\\BIN\\" + (sub + "\\" if sub else "") + name
    for tool, path in unstamped.items():
        os.makedirs(os.path.join(root, "BIN", "U"), exist_ok=True)
        name = tool.upper() + ".COM"
        shutil.copyfile(path, os.path.join(root, "BIN", "U", name))
        dos[(tool, "unstamped")] = "C:\\BIN\\U\\" + name
    if probe:
        shutil.copyfile(probe, os.path.join(root, "BIN", "DOSPROBE.COM"))
        dos[("probe", None)] = "C:\\BIN\\DOSPROBE.COM"
    return dos


def check_run(root, run, statuses, lost="the run hung or DOSBox stopped before this case"):
    """What is wrong with the outcome of one run of RUN.BAT; lost: why a case
    without a recorded status has none."""
    case = run.case
    case_dir = os.path.join(root, run.tag)
    work = os.path.join(case_dir, *WORK)
    problems = []
    if run.tag not in statuses:
        return ["no ERRORLEVEL recorded: " + lost]
    if statuses[run.tag] != case.status:
        problems.append(f"status {statuses[run.tag]}, expected {case.status}")
    stdout_path = os.path.join(case_dir, "STDOUT")
    out = open(stdout_path, "rb").read() if os.path.exists(stdout_path) else None
    if case.stdout_full:
        out = b""  # nothing reached the device
    if out is None:
        problems.append("no standard output file: the program did not run")
    elif out != case.stdout:
        problems.append("standard output differs: " + case_files.first_difference(case.stdout, out))
    made = {"STDOUT"} | {os.path.join(*WORK, name) for name in run.untracked}
    problems += case_files.check_files(case, work, case_dir, run.before, made)
    return problems


def read_statuses(root):
    statuses = {}
    path = os.path.join(root, "EL.TXT")
    if os.path.exists(path):
        for line in open(path, "rb").read().decode("latin-1").splitlines():
            words = line.split()
            if len(words) == 2 and words[1].isdigit():
                statuses[words[0]] = int(words[1])
    return statuses


def run_dosbox(root, timeout, log_path):
    conf = open(os.path.join(HERE, "dosbox.conf.in")).read().replace("{mount}", root)
    for key, free in (("{empty}", FLOPPY_CLUSTERS), ("{full}", 1)):
        image = os.path.abspath(os.path.join(root, "..", key[1:-1].upper() + ".IMG"))
        with open(image, "wb") as f:
            f.write(floppy(free))
        conf = conf.replace(key, image)
    conf_path = os.path.join(root, "..", "dosbox.conf")
    with open(conf_path, "w") as f:
        f.write(conf)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    dosbox = shutil.which("dosbox")
    if dosbox is None:
        raise SystemExit("dosbox not found: install the dosbox package")
    start = time.monotonic()
    with open(log_path, "wb") as log:
        proc = subprocess.Popen([dosbox, "-conf", conf_path], stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, env=env, cwd=os.path.dirname(conf_path))
        try:
            proc.wait(timeout=timeout)
            timed_out = False
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            timed_out = True
    return timed_out, time.monotonic() - start


def pairs(values):
    out = {}
    for v in values:
        tool, _, path = v.partition("=")
        out[tool] = os.path.abspath(path)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", action="append", default=[], help="TOOL=PATH of the .COM program")
    ap.add_argument("--unstamped", action="append", default=[], help="TOOL=PATH without integrity stamp")
    ap.add_argument("--probe", help="PATH of the DOS probe program for the start-up checks")
    ap.add_argument("--timeout", type=float, default=240, help="seconds before DOSBox counts as hung")
    ap.add_argument("--keep", help="prepare drive C: in this (new) directory and leave it there")
    ap.add_argument("-k", dest="only", help="run only cases whose name contains this")
    ap.add_argument("files", nargs="+")
    opts = ap.parse_args()
    programs, unstamped = pairs(opts.program), pairs(opts.unstamped)

    scratch = os.path.abspath(opts.keep) if opts.keep else tempfile.mkdtemp(prefix="dosbox-e2e-")
    root = os.path.join(scratch, "C")
    os.makedirs(root)
    gives = GIVES | ({"read-only-file"} if chattr_works(scratch) else set())
    immutable = []
    try:
        dos_programs = install_programs(root, programs, unstamped, opts.probe)
        selected, skipped = case_files.select(opts.files, "dos", gives, programs, unstamped, opts.only,
                                              lambda case: cannot_give(case, opts.probe))
        runs = [DosRun(case, [(dos_programs[(case.tool, case.program)], case.args)]) for case in selected]
        if not opts.only:
            checks, _ = startup_checks(dos_programs, DOSBOX_DRIVES)
            runs += checks
        readonly = []
        write_drive(root, runs, readonly, dos_programs.get(("probe", None)))
        # DOSBox ignores ATTRIB +R, but honours an immutable host file as read-only.
        for path in readonly:
            subprocess.run(["chattr", "+i", path], check=True)
            immutable.append(path)

        log_path = os.path.join(scratch, "dosbox.log")
        timed_out, seconds = run_dosbox(root, opts.timeout, log_path)
        finished = os.path.exists(os.path.join(root, "DONE.TXT"))
        statuses = read_statuses(root)

        passed = failed = 0
        for run in runs:
            if case_files.report(run.case, check_run(root, run, statuses), f", C:\\{run.tag}"):
                passed += 1
            else:
                failed += 1
        for case, why in skipped:
            print(f"SKIP {case.tool}/{case.name}: {why}")
        if timed_out:
            print(f"DOSBox did not finish within {opts.timeout:.0f} s and was stopped")
        elif not finished:
            print("DOSBox ended before the batch file reached its end")
        print(f"{passed} passed, {failed} failed, {len(skipped)} skipped "
              f"({len(runs)} cases in one DOSBox run of {seconds:.1f} s)")
        ok = passed and not failed and finished and not timed_out
        return 0 if ok else 1
    finally:
        for path in immutable:
            subprocess.run(["chattr", "-i", path], capture_output=True)
        if not opts.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
