"""Runs a built program as the fault tests need it: in a given directory, with only
the given environment, standard output into a file, and its peak RSS.

The peak RSS comes from GNU time, which forks the program from its own small
process: a program started straight from Python would be charged the RSS of the
Python process it was forked from, as the high-water mark survives exec.
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass



def _gnu_time():
    path = shutil.which("time") or "/usr/bin/time"
    try:
        done = subprocess.run([path, "--version"], capture_output=True)
        version = done.stdout + done.stderr
    except OSError:
        return None
    return path if b"GNU" in version else None


GNU_TIME = _gnu_time()


@dataclass
class Run:
    status: int          # exit status, or minus the signal that ended the run
    stdout: bytes
    stderr: bytes
    peak_rss_kb: int     # None when GNU time is not there to measure it
    seconds: float


def run(argv, cwd, env, stdin=b"", preexec_fn=None, stdout_path=None, measure=True):
    """Runs argv to its end. With stdout_path, standard output is left in that
    file and not read, for outputs too large to hold twice. Without measure the
    program runs straight from here, so that GNU time opens no file of its own
    that the program would inherit."""
    with tempfile.TemporaryDirectory(prefix="fault-io-") as io:
        stdin_path = os.path.join(io, "stdin")
        stderr_path = os.path.join(io, "stderr")
        rss_path = os.path.join(io, "rss")
        measured = measure and GNU_TIME is not None
        if measured:
            argv = [GNU_TIME, "-f", "%M", "-o", rss_path] + list(argv)
        out_path = stdout_path or os.path.join(io, "stdout")
        with open(stdin_path, "wb") as f:
            f.write(stdin)
        with open(stdin_path, "rb") as i, open(out_path, "wb") as o, open(stderr_path, "wb") as e:
            start = time.monotonic()
            proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=i, stdout=o, stderr=e,
                                    preexec_fn=preexec_fn)
            status = proc.wait()
            seconds = time.monotonic() - start
        peak = None
        if measured:
            with open(rss_path, "rb") as f:
                lines = f.read().split(b"\n")
            # GNU time puts "Command terminated by signal N" above the figure.
            signal = [line for line in lines if line.startswith(b"Command terminated by signal")]
            if signal:
                status = -int(signal[0].split()[-1])
            peak = int([line for line in lines if line.strip()][-1])
        with open(stderr_path, "rb") as f:
            stderr = f.read()
        stdout = None
        if stdout_path is None:
            with open(out_path, "rb") as f:
                stdout = f.read()
    return Run(status, stdout, stderr, peak, seconds)


def start_with_stdout(argv, cwd, env, stdout, stderr):
    """Starts argv with standard output "pipe" (read it from proc.stdout, then
    close it), "gone" (a pipe whose reader has already gone) or "full" (the full
    device), standard input empty and standard error into the file stderr."""
    if stdout == "pipe":
        return subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=stderr)
    if stdout == "gone":
        r, w = os.pipe()
        os.close(r)
        try:
            return subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=w,
                                    stderr=stderr)
        finally:
            os.close(w)
    with open("/dev/full", "wb") as full:
        return subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=full,
                                stderr=stderr)


def wait_or_kill(proc, timeout):
    """Waits for proc; kills it when it has not ended within timeout seconds.
    Returns the problem to report, or None."""
    try:
        proc.wait(timeout=timeout)
        return None
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return f"no end within {timeout} s"


def file_problems(base, expected):
    """What is wrong with the files under base: expected maps each path to the
    bytes the file must hold."""
    problems = []
    for path, content in expected.items():
        full = os.path.join(base, path)
        if not os.path.isfile(full):
            problems.append(f"{path} missing")
            continue
        with open(full, "rb") as f:
            actual = f.read()
        if actual != content:
            problems.append(f"{path} holds {len(actual)} bytes ({actual[:60]!r}), "
                            f"expected {len(content)} ({content[:60]!r})")
    return problems


def sanitizer_report(stderr):
    return b"Sanitizer" in stderr or b"runtime error:" in stderr


def outcome_problems(status, stdout, stderr, expected_status, expected_stdout=None,
                     expected_stderr=b""):
    """What is wrong with a run's status, standard output and standard error: each
    must be the expected bytes (standard output is not looked at when expected_stdout
    is None). A sanitizer's report is named as such."""
    problems = []
    if status != expected_status:
        problems.append(f"status {status}, expected {expected_status}")
    if expected_stdout is not None and stdout != expected_stdout:
        problems.append(f"standard output {stdout[:300]!r}, expected {expected_stdout[:300]!r}")
    if sanitizer_report(stderr):
        problems.append(f"sanitizer report: {stderr[:2000]!r}")
    elif stderr != expected_stderr:
        problems.append(f"standard error {stderr[:2000]!r}, expected {expected_stderr!r}")
    return problems


class Table:
    """Collects the outcome of each row and prints the table at the end."""

    def __init__(self, title):
        self.title = title
        self.failures = 0
        print(title)

    def row(self, name, problems, note=""):
        if problems:
            self.failures += 1
            print(f"FAIL {name}")
            for p in problems:
                print("    " + p)
        else:
            print(f"ok   {name}" + (f"  ({note})" if note else ""))

    def exit_status(self):
        print(f"{self.title}: {'all passed' if not self.failures else f'{self.failures} failed'}")
        return 1 if self.failures else 0


def table_main(doc, title, prefix, rows, run_row, programs=("tabscan",)):
    """The main of a table of rows: takes --NAME for each of the programs and runs
    run_row(row, path, root) for each row, path the one program's absolute path (a
    dict by name when there are several), in a scratch directory root."""
    ap = argparse.ArgumentParser(description=doc)
    for name in programs:
        ap.add_argument("--" + name, required=True)
    opts = vars(ap.parse_args())
    paths = {name: os.path.abspath(opts[name]) for name in programs}
    given = paths[programs[0]] if len(programs) == 1 else paths
    table = Table(title)
    with tempfile.TemporaryDirectory(prefix=prefix) as root:
        for row in rows:
            table.row(row[0], run_row(row, given, root))
    return table.exit_status()
