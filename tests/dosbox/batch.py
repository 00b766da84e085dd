"""Drive C: of a DOS session (DOSBox, or FreeDOS under qemu) and the batch file
that runs every case.

Per case a directory C:\\Tnnn holds its standard input (STDIN), its working
directory OUTER\\INNER\\WORK with the case's files, and afterwards its
standard output (STDOUT). RUN.BAT runs the cases one after the other, each
with its variables SET, its raw command line, standard input and output
redirected to files, and records its ERRORLEVEL into C:\\EL.TXT: through the
ladder EL.BAT in DOSBox, from %ERRORLEVEL% in FreeCOM. Variables that SET
cannot give as they stand the probe program writes straight into the shell's
environment, and takes out again after the case. A marker file C:\\DONE.TXT
is written at the very end. Under FreeDOS each case also ends with a mark on
COM1, after DOS's buffers are written to the disk, and RUN.BAT can start at
any case (its label, the first argument), so that a run goes on after a hang.
"""
import os
from dataclasses import dataclass, field

import cases as case_files


@dataclass(frozen=True)
class Shell:
    """What the command shell of a DOS target does with a batch file."""
    name: str                 # in the reasons why a case cannot be given
    set_keeps_case: bool      # SET /C keeps the case of a name
    errorlevel_echo: bool     # %ERRORLEVEL% gives the status (else the ladder EL.BAT)
    marks: bool               # each case ends with a flush and its tag on COM1; labels to start at


DOSBOX = Shell("the DOSBox shell", False, False, False)
FREECOM = Shell("FreeCOM", True, True, True)
# A 9-byte program that writes DOS's buffers to the disk (INT 21h function 0Dh),
# so that the host sees every case that has ended on the disk image.
FLUSH_COM = bytes.fromhex("b40dcd21b8004ccd21")
WORK = ("OUTER", "INNER", "WORK")
TAIL_MAX = 126        # a DOS command tail, the blank after the program name included
BATCH_SPECIALS = b"<>|"
# Standard output that cannot be written: COM1 on DOSBox's dummy serial port,
# a character device whose writes fail (after a second each).
FULL_DEVICE = b"COM1"


@dataclass
class DosRun:
    """One case as RUN.BAT runs it.

    steps: batch lines (bytes) and program runs (DOS path, raw command line).
    The runs append to one standard output file; the ERRORLEVEL recorded is
    that of the last run, and the lines behind it run after the recording."""
    case: case_files.Case
    steps: list
    untracked: frozenset = frozenset()   # files the run may leave in the working directory
    stdout_path: bytes = None            # where standard output goes instead of \Tnnn\STDOUT
    tag: str = ""                        # Tnnn, its directory on drive C:
    before: set = field(default_factory=set)  # what its directory held before the run


def drive_path(name):
    """For a case file named C:/..., its path from the root of the DOS drive, else None."""
    return name[3:].upper() if name.upper().startswith("C:/") else None


def unsafe_in_batch(text, shell=DOSBOX):
    """Why text cannot stand in a batch line unchanged, or None."""
    if any(c in text for c in b"\r\n\0\x1a"):
        return "holds a CR, LF, zero or Ctrl-Z byte, which a batch line cannot carry"
    if any(c < 0x20 and c != 0x09 for c in text):
        return f"holds a control character, which {shell.name} does not pass on"
    if any(c in text for c in BATCH_SPECIALS):
        return f"holds <, > or |, which {shell.name} takes for a redirection or a pipe"
    return None


def set_problem(name, value, shell=DOSBOX):
    """Why a SET line in the batch file cannot give the variable as it stands, or None."""
    shown = name.decode("latin-1")
    if name.upper() != name and not shell.set_keeps_case:
        return f"variable {shown}: {shell.name} SET upper-cases the name"
    if value == b"":
        return f"variable {shown}: {shell.name} SET cannot set an empty value (it removes the variable)"
    if value.rstrip(b" \t") != value:
        return f"variable {shown}: {shell.name} SET drops blanks at the end of the value"
    if len(name) + len(value) > TAIL_MAX:
        return f"variable {shown}: a SET line this long does not fit a DOS command line"
    why = unsafe_in_batch(name + value, shell)
    return f"variable {shown} " + why if why else None


def set_line(name, value, shell):
    # SET /C keeps a lower-case name as it stands; an empty value removes the name.
    keep = b"/c " if shell.set_keeps_case and name.upper() != name else b""
    return b"set " + keep + name + b"=" + batch_text(value)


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


def prepare_case(root, run, readonly, probe, shell):
    """Writes the case's files into its directory; returns its part of RUN.BAT,
    which takes the case's variables out again at its end.

    readonly: gathers the host paths of the files to be made read-only, which
    the target's runner does its own way; probe: the DOS path of the probe."""
    case, tag = run.case, run.tag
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
    readonly += [os.path.join(work, *name.upper().split("/")) for name in case.readonly]

    dos_dir = "\\" + tag + "\\" + "\\".join(WORK)
    lines = [b"rem " + tag.encode() + b" " + case.tool.encode() + b"/" + case.name.encode("latin-1"),
             b"cd " + dos_dir.encode()]
    if shell.marks:
        lines.insert(0, b":" + tag.encode())
    raw, unset = b"", []
    for name, value in case.env.items():
        if set_problem(name, value, shell):
            raw += name + b"=" + value + b"\0"
        else:
            lines.append(set_line(name, value, shell))
            unset.append(set_line(name, b"", shell))
    lines += to_root
    edit_env = b""
    if raw:
        with open(os.path.join(case_dir, "ENV"), "wb") as f:
            f.write(raw)
        edit_env = probe.encode() + b" %s \\" + tag.encode() + b"\\ENV"
        lines.append(edit_env % b"S")
    last_run = max(i for i, step in enumerate(run.steps) if isinstance(step, tuple))
    redirect = b">"
    out = run.stdout_path or (FULL_DEVICE if case.stdout_full else b"\\" + tag.encode() + b"\\STDOUT")
    for i, step in enumerate(run.steps):
        if isinstance(step, bytes):
            lines.append(step)
            continue
        program, args = step
        # Redirections directly behind the program name leave the tail as written:
        # one blank and the arguments (the shell drops blanks at the end of the line).
        tail = b" " + batch_text(args) if args else b""
        lines.append(program.encode() + b"<\\" + tag.encode() + b"\\STDIN" + redirect + out + tail)
        redirect = b">>"
        if i == last_run:
            if shell.errorlevel_echo:
                lines.append(b">>C:\\EL.TXT echo " + tag.encode() + b" %errorlevel%")
            else:
                lines.append(b"call C:\\EL.BAT " + tag.encode())
            if edit_env:
                lines.append(edit_env % b"R")
            lines += unset + from_root
    if shell.marks:
        lines += [b"C:\\FLUSH.COM", b"echo " + tag.encode() + b">COM1"]
    run.before = case_files.tree(case_dir)
    return b"".join(line + b"\r\n" for line in lines)


def write_drive(root, runs, readonly, probe, shell=DOSBOX):
    """Numbers the runs T001 on, writes their directories, RUN.BAT and what it
    calls; readonly gathers the host paths of the files to be made read-only."""
    if len(runs) > 999:
        raise SystemExit("more than 999 cases: the case directories are numbered T001 to T999")
    batch = [b"@echo off\r\n"]
    if shell.marks:
        batch.append(b'if not "%1"=="" goto %1\r\n')
    for number, run in enumerate(runs, 1):
        run.tag = f"T{number:03d}"
        batch.append(prepare_case(root, run, readonly, probe, shell))
    if shell.marks:
        batch.append(b":END\r\n")
    batch.append(b"cd \\\r\necho done >C:\\DONE.TXT\r\n")
    if shell.marks:
        batch.append(b"C:\\FLUSH.COM\r\necho DONE>COM1\r\n")
        with open(os.path.join(root, "FLUSH.COM"), "wb") as f:
            f.write(FLUSH_COM)
    else:
        with open(os.path.join(root, "EL.BAT"), "wb") as f:
            f.write(errorlevel_ladder())
    with open(os.path.join(root, "RUN.BAT"), "wb") as f:
        f.write(b"".join(batch))
