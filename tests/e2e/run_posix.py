#!/usr/bin/env python3
"""Runs end-to-end cases against the POSIX build of the tools.

Each case runs in a fresh directory two levels below an empty scratch root,
with only the case's environment, its arguments split by the DOS rules, and
its standard input; afterwards nothing may exist in the scratch root but the
case's own files and the ones it expects. Programs built for another processor
run under the emulator that --emulator gives (qemu-user).
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as case_files  # noqa: E402


USAGE_TEXT = b"SearchString is not case sensitive."


def program_for(case, programs, unstamped, scratch):
    path = programs[case.tool]
    if case.program == "unstamped":
        return unstamped[case.tool]
    if case.program == "corrupt":
        copy = os.path.join(scratch, "program", os.path.basename(path))
        os.makedirs(os.path.dirname(copy))
        shutil.copy2(path, copy)
        with open(copy, "r+b") as f:
            data = f.read()
            # One bit of a usage line, which is printed only after the check; a
            # changed instruction could derail the run before it (the sanitizer
            # runtimes run first in the middle of the file).
            at = data.find(USAGE_TEXT)
            at = at + len(USAGE_TEXT) // 2 if at >= 0 else len(data) // 2
            f.seek(at)
            f.write(bytes([data[at] ^ 0x01]))
        return copy
    return path


def limits(case):
    def apply():
        if case.fsize is not None:
            # The signal as a user's shell leaves it: the programs must ignore it themselves.
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (case.fsize, case.fsize))
    return apply


def state(path):
    """What a run must not change about a path outside its scratch root."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    return (st.st_mode, st.st_size, st.st_mtime_ns)


def run_case(case, programs, unstamped, emulator):
    scratch = tempfile.mkdtemp(prefix="e2e-")
    try:
        work = os.path.join(scratch, "outer", "inner", "work")
        os.makedirs(work)
        for d in case.dirs:
            os.makedirs(os.path.join(work, d), exist_ok=True)
        for name, content in case.files:
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
        for name in case.readonly:
            os.chmod(os.path.join(work, name), 0o444)
        stdin_path = os.path.join(scratch, "stdin")
        with open(stdin_path, "wb") as f:
            f.write(case.stdin)
        program = program_for(case, programs, unstamped, scratch)
        stdout_path = os.path.join(scratch, "stdout")
        if case.stdout_file:
            open(stdout_path, "wb").close()
        before = case_files.tree(scratch)
        outside = {path: state(path) for path in case.untouched}

        argv = [word.encode() for word in emulator] + [program.encode()] + \
            case_files.split_command_line(case.args)
        with open(stdin_path, "rb") as stdin:
            if case.stdout_full:
                stdout = open("/dev/full", "wb")
            elif case.stdout_file:
                stdout = open(stdout_path, "wb")
            else:
                stdout = subprocess.PIPE
            try:
                proc = subprocess.run(argv, cwd=work, env=case.env, stdin=stdin, stdout=stdout,
                                      stderr=subprocess.PIPE, timeout=60, preexec_fn=limits(case))
            finally:
                if stdout != subprocess.PIPE:
                    stdout.close()
        out = b"" if case.stdout_full else proc.stdout
        if case.stdout_file:
            with open(stdout_path, "rb") as f:
                out = f.read()

        problems = []
        if proc.returncode != case.status:
            problems.append(f"status {proc.returncode}, expected {case.status}")
        if out != case.stdout:
            problems.append("standard output differs: " + case_files.first_difference(case.stdout, out))
        if b"Sanitizer" in proc.stderr or b"runtime error:" in proc.stderr:
            problems.append(f"sanitizer report: {proc.stderr.decode('latin-1')}")
        elif proc.stderr and not case.stdout_full and case.fsize is None:
            problems.append(f"unexpected standard error: {proc.stderr!r}")
        if (case.stdout_full or (case.stdout_file and case.status == 1)) and b"\n" not in proc.stderr:
            problems.append(f"no message on standard error: {proc.stderr!r}")
        problems += case_files.check_files(case, work, scratch, before)
        for path, was in outside.items():
            if state(path) != was:
                problems.append(f"{path} changed")
                if was is None and os.path.isfile(path):
                    os.remove(path)
        return problems
    finally:
        for top, dirs, _ in os.walk(scratch):
            for d in dirs:
                os.chmod(os.path.join(top, d), 0o755)
        shutil.rmtree(scratch, ignore_errors=True)


def gives():
    """What this runner can give a case beyond the common ground (cases.NEEDS)."""
    given = {"file-size-limit", "stdout-file", "read-only-file", "changed-program", "host-path"}
    if os.path.exists("/dev/full"):
        given.add("unwritable-stdout")
    if os.path.exists("/proc/self/mem"):
        given.add("unreadable-file")
    return given


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--program", action="append", default=[], help="TOOL=PATH of the program")
    ap.add_argument("--unstamped", action="append", default=[], help="TOOL=PATH without integrity stamp")
    ap.add_argument("--emulator", action="append", default=[],
                    help="a word of the command that runs the programs (once per word)")
    ap.add_argument("-k", dest="only", help="run only cases whose name contains this")
    ap.add_argument("files", nargs="+")
    opts = ap.parse_args()
    programs, unstamped = case_files.program_paths(opts.program), case_files.program_paths(opts.unstamped)

    selected, skipped = case_files.select(opts.files, "posix", gives(), programs, unstamped, opts.only)
    for case, why in skipped:
        print(f"SKIP {case.tool}/{case.name}: {why}")
    passed = failed = 0
    for case in selected:
        if case_files.report(case, run_case(case, programs, unstamped, opts.emulator)):
            passed += 1
        else:
            failed += 1
    print(f"{passed} passed, {failed} failed, {len(skipped)} skipped")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
