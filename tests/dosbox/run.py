#!/usr/bin/env python3
"""Runs the end-to-end cases against the DOS programs, all in one DOSBox session.

The host prepares drive C: beforehand: the programs under C:\\BIN, and per case
a directory C:\\Tnnn with its standard input (STDIN) and its working directory
OUTER\\INNER\\WORK holding the case's files. One batch file, RUN.BAT, then
runs every case with its variables SET, its raw command line, standard input
and output redirected to files, and records its ERRORLEVEL through the ladder
EL.BAT. Variables that SET cannot give as they stand (a lower-case name, an
empty value, blanks at the end) the probe program writes straight into the
shell's environment, and takes out again after the case. Standard output
that cannot be written is COM1 on DOSBox's dummy serial port, a character
device whose writes fail (after a second each). Drive A: is an empty floppy
disk image and drive B: one with a single cluster free, for the checks of
full disks. A marker file
written at the very end, and a host-side timeout, tell a finished run from
one that hung. Afterwards the host compares standard output,
files and status byte for byte. Cases that need what DOSBox cannot give are
listed as skipped, each with its reason.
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

WORK = ("OUTER", "INNER", "WORK")
TAIL_MAX = 126        # a DOS command tail, the blank after the program name included
BATCH_SPECIALS = b"<>|"
# What cases.py gives a case with a full standard output; DOS has a device that
# cannot be written: COM1 on DOSBox's dummy serial port.
FULL_DEVICE_SKIP = "needs a POSIX file-size limit or /dev/full"
FULL_DEVICE = b"COM1"
DOS_NAME_CHARS = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~")


def is_8_3(name):
    """Whether a path with "/" consists of upper-case 8.3 names only."""
    for part in name.split("/"):
        stem, dot, ext = part.partition(".")
        if not stem or len(stem) > 8 or len(ext) > 3 or (dot and not ext) or "." in ext:
            return False
        if not set((stem + ext).encode("latin-1")) <= DOS_NAME_CHARS:
            return False
    return True


def drive_path(name):
    """For a case file named C:/..., its path from the root of the DOS drive, else None."""
    return name[3:].upper() if name.upper().startswith("C:/") else None


def unsafe_in_batch(text):
    """Why text cannot stand in a batch line unchanged, or None."""
    if any(c in text for c in b"\r\n\0\x1a"):
        return "holds a CR, LF, zero or Ctrl-Z byte, which a batch line cannot carry"
    if any(c < 0x20 and c != 0x09 for c in text):
        return "holds a control character, which the DOSBox shell does not pass on"
    if any(c in text for c in BATCH_SPECIALS):
        return "holds <, > or |, which the DOSBox shell takes for a redirection or a pipe"
    return None


def set_problem(name, value):
    """Why a SET line in the batch file cannot give the variable as it stands, or None."""
    shown = name.decode("latin-1")
    if name.upper() != name:
        return f"variable {shown}: DOSBox SET upper-cases the name"
    if value == b"":
        return f"variable {shown}: DOSBox SET cannot set an empty value (it removes the variable)"
    if value.rstrip(b" \t") != value:
        return f"variable {shown}: DOSBox SET drops blanks at the end of the value"
    if len(name) + len(value) > TAIL_MAX:
        return f"variable {shown}: a SET line this long does not fit a DOS command line"
    why = unsafe_in_batch(name + value)
    return f"variable {shown} " + why if why else None


def skip_reason(case, programs, unstamped, readonly_works, probe):
    if "dos" in case.skip and not (case.stdout_full and case.fsize is None and
                                   case.skip["dos"] == FULL_DEVICE_SKIP):
        return case.skip["dos"]
    if case.tool not in programs:
        return f"no DOS program given for {case.tool}"
    if case.program == "unstamped" and case.tool not in unstamped:
        return "no unstamped program given"
    why = unsafe_in_batch(case.args)
    if why:
        return "the command line " + why
    # The shell drops blanks and tabs at the end of a line; that matters only
    # where they belong to an argument, inside an unclosed quote.
    if case_files.split_command_line(case.args.rstrip(b" \t")) != case_files.split_command_line(case.args):
        return "the command line ends in blanks inside a quote, which the DOSBox shell drops"
    if 1 + len(case.args.rstrip(b" \t")) > TAIL_MAX:
        return f"the command line is longer than the {TAIL_MAX} characters of a DOS command tail"
    for name, value in case.env.items():
        # The probe puts such variables into the shell's environment itself.
        why = set_problem(name, value)
        if why and (not probe or b"\0" in name + value):
            return why
    if case.readonly and not readonly_works:
        return "needs a read-only file: DOSBox ignores ATTRIB +R, and chattr +i is not available here"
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


def errorlevel_ladder():
    """EL.BAT: appends "<its argument> <ERRORLEVEL>" to C:\\EL.TXT, in two steps of 16."""
    lines = ["@echo off"]
    for base in range(240, 0, -16):
        lines.append(f"if errorlevel {base} goto h{base}")
    lines.append("goto h0")
    for base in range(0, 256, 16):
        lines.append(f":h{base}")
        for v in range(base, base + 16):
            test = f"if errorlevel {v} " if v else ""
            upper = f"if not errorlevel {v + 1} " if v < 255 else ""
            lines.append(f"{test}{upper}echo %1 {v} >>C:\\EL.TXT")
        lines.append("goto end")
    lines.append(":end")
    return "".join(line + "\r\n" for line in lines).encode("ascii")


def batch_text(text):
    return text.replace(b"%", b"%%")


def corrupt_copy(src, dst):
    """The program with one bit changed in the middle of its longest text, a
    message: a changed instruction could derail the run before the check."""
    data = bytearray(open(src, "rb").read())
    runs = [m.span() for m in re.finditer(rb"[ -~]{16,}", bytes(data))]
    start, end = max(runs, key=lambda r: r[1] - r[0]) if runs else (0, len(data))
    data[(start + end) // 2] ^= 0x01
    with open(dst, "wb") as f:
        f.write(data)


def install_programs(root, programs, unstamped):
    """C:\\BIN\\<NAME>.COM, and the unstamped and corrupt ones under BIN\\U and BIN\\X."""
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
    return dos


FLOPPY_CLUSTERS = 354  # of 1,024 bytes on a 360 KB floppy


def floppy(free):
    """A FAT12 360 KB floppy image with this many clusters free; the others belong
    to the file FILLER. (DOSBox 0.74 mishandles a new file on a disk with no free
    cluster at all: it takes a first write into no cluster.)"""
    boot = bytearray(512)
    boot[0:3] = b"\xeb\x3c\x90"
    boot[3:11] = b"MSDOS5.0"
    fields = [(11, 2, 512), (13, 1, 2), (14, 2, 1), (16, 1, 2), (17, 2, 112), (19, 2, 720),
              (21, 1, 0xFD), (22, 2, 2), (24, 2, 9), (26, 2, 2), (38, 1, 0x29)]
    for offset, size, value in fields:
        boot[offset:offset + size] = value.to_bytes(size, "little")
    boot[43:62] = b"NO NAME    FAT12   "
    boot[510:512] = b"\x55\xaa"
    used = FLOPPY_CLUSTERS - free
    chain = [c + 1 for c in range(2, 2 + used)]   # clusters 2 .. used+1, each naming the next
    if chain:
        chain[-1] = 0xFFF
    entries = [0xFFD, 0xFFF] + chain + [0] * free
    fat = bytearray()
    for a, b in zip(entries[0::2], entries[1::2]):
        fat += bytes([a & 0xFF, a >> 8 | (b & 0xF) << 4, b >> 4])
    fat = bytes(fat).ljust(2 * 512, b"\0")
    root = bytearray(7 * 512)
    if used:
        root[0:11] = b"FILLER     "
        root[11] = 0x20
        root[26:28] = (2).to_bytes(2, "little")
        root[28:32] = (used * 1024).to_bytes(4, "little")
    return bytes(boot + fat + fat + root).ljust(720 * 512, b"\0")


def prepare_case(root, tag, case, steps, variables, immutable, probe):
    """Writes the case's files; returns its part of RUN.BAT and the files it starts with.

    steps: batch lines (bytes) and program runs (DOS path, raw command line).
    The runs append to one standard output file; the ERRORLEVEL recorded is
    that of the last run, and the lines behind it run after the recording."""
    case_dir = os.path.join(root, tag)
    work = os.path.join(case_dir, *WORK)
    os.makedirs(work)
    for d in case.dirs:
        os.makedirs(os.path.join(work, *d.upper().split("/")), exist_ok=True)
    # A file the case puts at the root of the drive is kept in the case directory
    # and copied there only for the case's run, so that other cases do not see it.
    to_root, from_root = [], []
    for name, content in case.files:
        in_root = drive_path(name)
        path = os.path.join(case_dir, "DRIVEC", *in_root.split("/")) if in_root else \
            os.path.join(work, *name.upper().split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        if in_root:
            parts = in_root.split("/")
            for i in range(1, len(parts)):
                folder = "C:\\" + "\\".join(parts[:i])
                to_root.append(b"md " + folder.encode())
                from_root.insert(0, b"rd " + folder.encode())
            dos_name = "\\".join(parts)
            to_root.append(f"copy \\{tag}\\DRIVEC\\{dos_name} C:\\{dos_name}".encode())
            from_root.insert(0, f"del C:\\{dos_name}".encode())
    with open(os.path.join(case_dir, "STDIN"), "wb") as f:
        f.write(case.stdin)
    for name in case.readonly:
        path = os.path.join(work, *name.upper().split("/"))
        subprocess.run(["chattr", "+i", path], check=True)
        immutable.append(path)

    dos_dir = "\\" + tag + "\\" + "\\".join(WORK)
    lines = [b"rem " + tag.encode() + b" " + case.tool.encode() + b"/" + case.name.encode("latin-1"),
             b"cd " + dos_dir.encode()]
    for name in variables:
        lines.append(b"set " + name + b"=")
    raw = b""
    for name, value in case.env.items():
        if set_problem(name, value):
            raw += name + b"=" + value + b"\0"
        else:
            lines.append(b"set " + name + b"=" + batch_text(value))
    lines += to_root
    edit_env = b""
    if raw:
        with open(os.path.join(case_dir, "ENV"), "wb") as f:
            f.write(raw)
        edit_env = probe.encode() + b" %s \\" + tag.encode() + b"\\ENV"
        lines.append(edit_env % b"S")
    last_run = max(i for i, step in enumerate(steps) if isinstance(step, tuple))
    redirect = b">"
    for i, step in enumerate(steps):
        if isinstance(step, bytes):
            lines.append(step)
            continue
        program, args = step
        # Redirections directly behind the program name leave the tail as written:
        # one blank and the arguments (the shell drops blanks at the end of the line).
        tail = b" " + batch_text(args) if args else b""
        out = FULL_DEVICE if case.stdout_full else b"\\" + tag.encode() + b"\\STDOUT"
        out = getattr(case, "stdout_path", out)
        lines.append(program.encode() + b"<\\" + tag.encode() + b"\\STDIN" + redirect + out + tail)
        redirect = b">>"
        if i == last_run:
            lines.append(b"call C:\\EL.BAT " + tag.encode())
            if edit_env:
                lines.append(edit_env % b"R")
            lines += from_root
    return b"".join(line + b"\r\n" for line in lines), case_files.tree(case_dir)


def platform_checks(dos_programs):
    """What the DOS start-up adds to the tools' cases: fault traps, the program
    path and its absence on DOS 2, exact variable lookup. (Case, steps) pairs."""
    probe = dos_programs.get(("probe", None))
    checks = []

    def check(name, steps, status, stdout, **fields):
        untracked = fields.pop("untracked", ())
        stdout_path = fields.pop("stdout_path", None)
        case = case_files.Case(name=name, tool="dos", where="run.py", status=status, stdout=stdout, **fields)
        case.untracked = untracked
        if stdout_path:
            case.stdout_path = stdout_path
        checks.append((case, steps))

    if probe:
        check("divide-error-ends-the-run", [(probe, b"D")], 240, b"")
        check("invalid-opcode-ends-the-run", [(probe, b"U")], 246, b"")
        check("fault-vectors-restored-at-every-exit",
              [(probe, b"V"), (probe, b"D"), (probe, b"U"), (probe, b"P"), (probe, b"V")], 0,
              b"recorded\r\nC:\\BIN\\DOSPROBE.COM\r\nsame\r\n", untracked={"VECTORS.TXT"})
        check("program-path-absent-on-dos-2", [b"ver set 2 11", (probe, b"P"), b"ver set 5 0"], 0,
              b"(none)\r\n")
        # Standard output closed is standard output that cannot be written (status 1,
        # nothing on it), and the file created afterwards gets none of it.
        check("closed-standard-handles-stay-taken", [(probe, b"H")], 1, b"",
              expect={"HANDLES.TXT": b"file"})
        # Drive A: is an empty 360 KB floppy: 708 blocks fit, the 709th does not.
        check("full-disk-makes-a-write-fail", [(probe, b"F A:\\FULL.DAT")], 0, b"708 blocks written\r\n")
        check("variables-found-by-exact-name",
              [(probe, b"E MV"), (probe, b"E MVX"), (probe, b"E M"), (probe, b"E mv")], 0,
              b"[=x]\r\n[  abc]\r\nunset\r\nunset\r\n", env={b"MV": b"=x", b"MVX": b"  abc"})
    if ("linepick", None) in dos_programs:
        check("linepick-check-fails-on-dos-2",
              [b"ver set 2 11", (dos_programs[("linepick", None)], b"kel"), b"ver set 5 0"], 2,
              b"Error:  LINEPICK has been altered or damaged.\r\n")
        # Drive B: has one cluster free: LINEPICK's output, buffered for the file,
        # fills it, and the rest cannot be written. The file is copied back to be compared.
        lines = [b"%04d xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" % i for i in range(40)]
        check("linepick-output-into-a-file-on-a-full-disk",
              [(dos_programs[("linepick", None)], b"xxx"), b"copy B:\\FOUND.TXT ..\\..\\..\\STDOUT"], 1,
              case_files.records.crlf(b"", *lines)[:1024], stdout_path=b"B:\\FOUND.TXT",
              env={b"LINEPICK": b"LIST.TXT"}, files=[("LIST.TXT", case_files.records.crlf(*lines))])
    if ("tabscan", None) in dos_programs:
        check("tabscan-runs-on-dos-2",
              [b"ver set 2 11", (dos_programs[("tabscan", None)], b""), b"ver set 5 0"], 0,
              b"HostName    : HUB\r\nEnd.\r\n", env={b"MV": b"ROOT\\"},
              files=[("ROOT/MHS/MAIL/PUBLIC/NETDIR.TAB", case_files.records.host(name=b"HUB"))],
              untracked={"LM.NEW", "HUB.MHS"})
    return checks


def check_case(root, tag, case, statuses, before):
    case_dir = os.path.join(root, tag)
    work = os.path.join(case_dir, *WORK)
    problems = []
    if tag not in statuses:
        return ["no ERRORLEVEL recorded: the run hung or DOSBox stopped before this case"]
    if statuses[tag] != case.status:
        problems.append(f"status {statuses[tag]}, expected {case.status}")
    stdout_path = os.path.join(case_dir, "STDOUT")
    out = open(stdout_path, "rb").read() if os.path.exists(stdout_path) else None
    if case.stdout_full:
        out = b""  # nothing reached the device
    if out is None:
        problems.append("no standard output file: the program did not run")
    elif out != case.stdout:
        problems.append("standard output differs: " + case_files.first_difference(case.stdout, out))
    made = {"STDOUT"} | {os.path.join(*WORK, name) for name in getattr(case, "untracked", ())}
    problems += case_files.check_files(case, work, case_dir, before, made)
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
    readonly_works = chattr_works(scratch)
    immutable = []
    try:
        dos_programs = install_programs(root, programs, unstamped)
        if opts.probe:
            shutil.copyfile(opts.probe, os.path.join(root, "BIN", "DOSPROBE.COM"))
            dos_programs[("probe", None)] = "C:\\BIN\\DOSPROBE.COM"
        all_cases = [c for path in opts.files for c in case_files.load(path)
                     if not opts.only or opts.only in c.name]
        runs, skipped = [], []
        for case in all_cases:
            why = skip_reason(case, programs, unstamped, readonly_works, opts.probe)
            if why:
                skipped.append((case, why))
            else:
                runs.append((case, [(dos_programs[(case.tool, case.program)], case.args)]))
        if not opts.only:
            runs += platform_checks(dos_programs)
        variables = sorted({name for c, _ in runs for name, value in c.env.items()
                            if not set_problem(name, value)})
        if len(runs) > 999:
            raise SystemExit("more than 999 cases: the case directories are numbered T001 to T999")

        batch = [b"@echo off\r\n"]
        prepared = []
        for number, (case, steps) in enumerate(runs, 1):
            tag = f"T{number:03d}"
            text, before = prepare_case(root, tag, case, steps, variables, immutable,
                                        dos_programs.get(("probe", None)))
            batch.append(text)
            prepared.append((tag, case, before))
        batch.append(b"cd \\\r\necho done >C:\\DONE.TXT\r\n")
        with open(os.path.join(root, "RUN.BAT"), "wb") as f:
            f.write(b"".join(batch))
        with open(os.path.join(root, "EL.BAT"), "wb") as f:
            f.write(errorlevel_ladder())

        log_path = os.path.join(scratch, "dosbox.log")
        timed_out, seconds = run_dosbox(root, opts.timeout, log_path)
        finished = os.path.exists(os.path.join(root, "DONE.TXT"))
        statuses = read_statuses(root)

        passed = failed = 0
        for tag, case, before in prepared:
            if case_files.report(case, check_case(root, tag, case, statuses, before), f", C:\\{tag}"):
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
              f"({len(prepared)} cases in one DOSBox run of {seconds:.1f} s)")
        ok = passed and not failed and finished and not timed_out
        return 0 if ok else 1
    finally:
        for path in immutable:
            subprocess.run(["chattr", "-i", path], capture_output=True)
        if not opts.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
