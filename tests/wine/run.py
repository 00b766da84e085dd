#!/usr/bin/env python3
"""Runs end-to-end cases against the Windows build of the tools under Wine.

All cases run in one Wine session in a fresh prefix: one batch file, run by
Wine's cmd, that gives each case its environment with SET, its standard input
from a file and its raw command line, sends standard output and standard error
to files and records the ERRORLEVEL, as an administrator's batch file would.
Each case runs in its own directory two levels below an empty scratch
directory; afterwards nothing may exist there but the case's own files and
the ones it expects. A host-side timeout and a completion marker make a hang
fail the run.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import cases as case_files  # noqa: E402

ROOT = "E2E"               # C:\E2E in the prefix
# The programs lie where a blank in the path makes cmd quote their name; the
# altered copies of the "corrupt" cases lie in the case's directory, unquoted.
BIN = "PROGRAM FILES"
CMD_LINE_LIMIT = 8191      # cmd's limit on a command line
DOS_STUB_TEXT = b"This program cannot be run in DOS mode"
# Drive Z: is the host's root, so Z:\dev\full is a device whose writes fail.
FULL_DEVICE = "Z:\\dev\\full"
# What this runner gives a case beyond the common ground (cases.NEEDS):
# standard output always goes into a file, Wine shows a file without write
# permission as read-only, and the changed copy lies in the case's directory.
GIVES = {"stdout-file", "read-only-file", "changed-program", "unwritable-stdout"}
# Outside double quotes cmd takes these for itself unless a caret escapes them.
CMD_SPECIAL = b"&|<>()^"


def find_program(*names):
    return next(filter(None, map(shutil.which, names)), None)


def cmd_text(text):
    """text as cmd passes it on from a batch line: carets before its special
    characters outside double quotes, and every percent sign doubled."""
    out, quoting = bytearray(), False
    for c in text:
        if c == ord('"'):
            quoting = not quoting
        elif c == ord("%"):
            out += b"%"
        elif not quoting and c in CMD_SPECIAL:
            out += b"^"
        out.append(c)
    return bytes(out)


def cannot_give(case):
    """Why a batch file run by cmd cannot give this case, or None."""
    if any(c in case.args for c in b"\r\n\0"):
        return "cmd cannot put a CR, LF or zero byte into a command line"
    if len(case.args) > CMD_LINE_LIMIT - 100:
        return "the command line is longer than cmd takes"
    for name, value in case.env.items():
        if any(c in name + value for c in b"\r\n\0") or b"=" in name or \
                len(name + value) > CMD_LINE_LIMIT - 100:
            return "the environment holds what SET cannot give"
    return None


def windows_path(*parts):
    return "C:\\" + "\\".join(parts)


class Run:
    """One case as laid out in the prefix."""

    def __init__(self, case, number, drive):
        self.case = case
        self.id = f"C{number:04d}"
        self.scratch = os.path.join(drive, ROOT, self.id)
        self.work = os.path.join(self.scratch, "OUTER", "INNER", "WORK")
        self.io = os.path.join(drive, ROOT, "IO", self.id)
        self.before = set()

    def io_file(self, ext):
        return self.io + "." + ext

    def set_up(self, programs):
        case = self.case
        os.makedirs(self.work)
        for d in case.dirs:
            os.makedirs(os.path.join(self.work, d), exist_ok=True)
        self.drive_files = []
        for name, content in case.files:
            if name.upper().startswith("C:/"):
                # Placed at the root of drive C: for the run of this case alone.
                self.drive_files.append((name[3:].split("/"), content))
                continue
            path = os.path.join(self.work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        # Wine shows a file without write permission as read-only.
        for name in case.readonly:
            os.chmod(os.path.join(self.work, name), 0o444)
        with open(self.io_file("IN"), "wb") as f:
            f.write(case.stdin)
        for i, (_, content) in enumerate(self.drive_files):
            with open(self.io_file(f"D{i}"), "wb") as f:
                f.write(content)
        exe = case.tool.upper() + ".EXE"
        if case.program == "unstamped":
            self.program = '"' + windows_path(ROOT, BIN, "UNSTAMP", exe) + '"'
        elif case.program == "corrupt":
            copy = os.path.join(self.scratch, "PROGRAM", exe)
            os.makedirs(os.path.dirname(copy))
            with open(programs[case.tool], "rb") as f:
                data = bytearray(f.read())
            # A byte of the DOS stub's message: the integrity check reads it, the
            # program never runs it, so the run shows what the check does alone.
            at = data.find(DOS_STUB_TEXT)
            at = at + 5 if at >= 0 else len(data) // 2
            data[at] ^= 0x01
            with open(copy, "wb") as f:
                f.write(data)
            self.program = windows_path(ROOT, self.id, "PROGRAM", exe)
        else:
            self.program = '"' + windows_path(ROOT, BIN, exe) + '"'
        self.before = case_files.tree(self.scratch)

    def batch(self, names):
        """The batch lines of this case; names: every variable that some case sets."""
        case = self.case
        own = {n.upper() for n in case.env}
        io = windows_path(ROOT, "IO", self.id)
        lines = [b"setlocal", b"cd /d " + windows_path(ROOT, self.id, "OUTER", "INNER", "WORK").encode()]
        # An empty value comes from Wine's own environment (see main), so SET
        # clears only what the case does not set.
        for name in names:
            if name.upper() not in own:
                lines.append(cmd_text(b'set "' + name + b'="'))
        for name, value in case.env.items():
            if value != b"":
                lines.append(cmd_text(b'set "' + name + b"=" + value + b'"'))
        removals = set()
        for i, (parts, _) in enumerate(self.drive_files):
            for depth in range(1, len(parts)):
                lines.append(f"mkdir {windows_path(*parts[:depth])} 2>NUL".encode())
            lines.append(f"copy /b {io}.D{i} {windows_path(*parts)} >NUL".encode())
            removals.add(("rd /s /q " if len(parts) > 1 else "del ") + windows_path(parts[0]))
        # Wine's cmd takes "2>" only behind the program name; the blank it leaves
        # there is one more blank before the arguments.
        out = FULL_DEVICE if case.stdout_full else io + ".OUT"
        command = f"<{io}.IN >{out} {self.program} 2>{io}.ERR".encode()
        command += b" " + cmd_text(case.args) if case.args else b""
        lines.append(command)
        # Under load Wine's cmd now and then fails to start a program that is
        # there (status 9009, "Can't recognize"); nothing ran, so it runs again.
        lines += [b"if errorlevel 9009 if not errorlevel 9010 " + command] * 2
        lines.append(f">{io}.ST echo %ERRORLEVEL%".encode())
        lines += [r.encode() for r in sorted(removals)]
        lines.append(b"endlocal")
        return lines

    def check(self):
        case = self.case
        try:
            with open(self.io_file("ST"), "rb") as f:
                status = int(f.read().strip())
        except (OSError, ValueError):
            return ["no status recorded: the Wine session ended before this case"]
        with open(self.io_file("ERR"), "rb") as f:
            err = f.read()
        problems = []
        if status != case.status:
            problems.append(f"status {status}, expected {case.status}")
        if case.stdout_full:
            if b"\n" not in err:
                problems.append(f"no message on standard error: {err!r}")
        else:
            with open(self.io_file("OUT"), "rb") as f:
                out = f.read()
            if out != case.stdout:
                problems.append("standard output differs: " + case_files.first_difference(case.stdout, out))
            if err:
                problems.append(f"unexpected standard error: {err!r}")
        problems += case_files.check_files(case, self.work, self.scratch, self.before)
        return problems


def run_wine(wine, wineserver, env, batch, timeout, log):
    """Makes the prefix, then runs the batch file in one Wine session. Returns
    an error text or None."""
    deadline = time.monotonic() + timeout
    error = None
    with open(log, "wb") as out:
        # The prefix is made to its end first: while Wine still sets it up in
        # the background, cmd now and then fails to start a program.
        for command in ([wine, "wineboot", "-i"], [wineserver, "-w"], [wine, "cmd", "/c", batch]):
            proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                proc.wait(timeout=max(1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                error = f"Wine did not finish within {timeout} seconds"
                break
    subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run([wineserver, "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return error


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--program", action="append", default=[], help="TOOL=PATH of the program")
    ap.add_argument("--unstamped", action="append", default=[], help="TOOL=PATH without integrity stamp")
    ap.add_argument("-k", dest="only", help="run only cases whose name contains this")
    ap.add_argument("--timeout", type=int, default=240, help="seconds for the whole Wine session")
    ap.add_argument("--keep", action="store_true", help="keep the scratch directory and say where")
    ap.add_argument("--wine32", action="store_true", help="run 32-bit programs with Wine's 32-bit loader")
    ap.add_argument("files", nargs="+")
    opts = ap.parse_args()
    programs, unstamped = case_files.program_paths(opts.program), case_files.program_paths(opts.unstamped)
    started = time.monotonic()

    if opts.wine32:
        wine = find_program("/usr/lib/wine/wine", "/usr/lib/i386-linux-gnu/wine/wine")
        wineserver = find_program("/usr/lib/wine/wineserver32", "wineserver")
    else:
        wine = find_program("wine64", "/usr/lib/wine/wine64", "wine")
        wineserver = find_program("wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver")
    if not wine or not wineserver:
        print("wine32 and wineserver are needed (Debian package wine32:i386)" if opts.wine32
              else "wine64 and wineserver are needed (Debian package wine64)")
        return 1

    selected, skipped = case_files.select(opts.files, "windows", GIVES, programs, unstamped,
                                          opts.only, cannot_give)

    scratch = tempfile.mkdtemp(prefix="wine-e2e-")
    try:
        prefix = os.path.join(scratch, "prefix")
        drive = os.path.join(prefix, "drive_c")
        os.makedirs(os.path.join(drive, ROOT, "IO"))
        os.makedirs(os.path.join(drive, ROOT, BIN, "UNSTAMP"))
        for tool, path in programs.items():
            shutil.copyfile(path, os.path.join(drive, ROOT, BIN, tool.upper() + ".EXE"))
        for tool, path in unstamped.items():
            shutil.copyfile(path, os.path.join(drive, ROOT, BIN, "UNSTAMP", tool.upper() + ".EXE"))

        names = sorted({n for case in selected for n in case.env})
        # cmd's SET cannot make a variable with an empty value, so these come
        # from Wine's own environment; each case that does not want one clears it.
        inherited = sorted({n for case in selected for n, v in case.env.items() if v == b""})
        runs = [Run(case, i, drive) for i, case in enumerate(selected, 1)]
        lines = [b"@echo off"]
        for run in runs:
            run.set_up(programs)
            lines += run.batch(names)
        lines.append(b">" + windows_path(ROOT, "DONE.TXT").encode() + b" echo done")
        with open(os.path.join(drive, ROOT, "RUN.BAT"), "wb") as f:
            f.write(b"".join(line + b"\r\n" for line in lines))

        # Wine keeps its server's directory in TMPDIR: inside the scratch
        # directory it goes when the session is over.
        os.makedirs(os.path.join(scratch, "tmp"))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": scratch, "WINEPREFIX": prefix,
               "TMPDIR": os.path.join(scratch, "tmp"),
               "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C"}
        if opts.wine32:
            env["WINEARCH"] = "win32"  # a 32-bit prefix, as on 32-bit Windows
        env.update({n.decode("latin-1"): "" for n in inherited})
        log = os.path.join(scratch, "wine.log")
        error = run_wine(wine, wineserver, env, windows_path(ROOT, "RUN.BAT"), opts.timeout, log)
        if error is None and not os.path.exists(os.path.join(drive, ROOT, "DONE.TXT")):
            error = "the batch file did not run to its end"

        passed = failed = 0
        for case, reason in skipped:
            print(f"SKIP {case.tool}/{case.name}: {reason}")
        for run in runs:
            if case_files.report(run.case, run.check()):
                passed += 1
            else:
                failed += 1
        if error:
            print(f"FAIL Wine session: {error}")
            with open(log, "rb") as f:
                print(f.read()[-2000:].decode("latin-1"))
        print(f"{passed} passed, {failed} failed, {len(skipped)} skipped "
              f"in {time.monotonic() - started:.1f} s under Wine")
        return 1 if failed or error or not passed else 0
    finally:
        if opts.keep:
            print(f"scratch kept in {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
