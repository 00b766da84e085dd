#!/usr/bin/env python3
"""Edges of the host that the Windows programs meet, under Wine, beside the cases.

Standard output that goes away: a pipe whose reader stops after its first bytes
or has gone before the start, and a device whose writes fail. As on POSIX: a
reader that has gone ends both tools quietly, TABSCAN with its files whole and
the status of its run, LINEPICK at once with status 0; a failing device gives the
message on standard error and status 1, TABSCAN's files whole all the same.
Several of TABSCAN's outputs failing together: a read-only output file while
standard output fails or has gone, whose message goes to standard error, and a
file-size limit that all three outputs reach (each named, status 8).

A program file deeper than MAX_PATH: LINEPICK finds and checks its own file
there, and searches.

The programs run straight under Wine in a fresh prefix, so that the pipe is the
one the host gives and the program may lie anywhere.

Usage: host_edges.py [--wine32] --tabscan tabscan.exe --linepick linepick.exe
                      --unstamped linepick_unstamped.exe
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "faults"))
import harness  # noqa: E402
# The same directory files and what TABSCAN makes of them as the POSIX tests.
from console_gone import NO_STDOUT, NOT_CREATED, REPORT, REPORT_NAME, TAB, USERS  # noqa: E402
import outputs_failing  # noqa: E402

LIST = (b"Anna Kraus " + b"x" * 100 + b"\r\n") * 200000
TIMEOUT = 120
LMNEW_NOT_CREATED = b"Error: Could not open LM.NEW\r\n"
DONE = {"LM.NEW": USERS, REPORT_NAME: REPORT}

# name, tool, standard output ("first-bytes", "gone", "full", or "file" under the
# size limit), what is set up ("report-read-only", "lmnew-read-only": that output
# file there before, without write permission; "size-limit": no file may grow past
# outputs_failing.LIMIT bytes), status, standard error, the files afterwards
ROWS = [
    ("tabscan-reader-stops-after-first-bytes", "tabscan", "first-bytes", None, 0, b"", DONE),
    ("tabscan-reader-gone-before-start", "tabscan", "gone", None, 0, b"", DONE),
    ("tabscan-failing-device", "tabscan", "full", None, 1, NO_STDOUT, DONE),
    ("tabscan-failing-device-and-report-read-only", "tabscan", "full", "report-read-only", 6,
     NOT_CREATED + NO_STDOUT, {"LM.NEW": b"", REPORT_NAME: b"kept"}),
    ("tabscan-reader-gone-and-report-read-only", "tabscan", "gone", "report-read-only", 6,
     NOT_CREATED, {"LM.NEW": b"", REPORT_NAME: b"kept"}),
    ("tabscan-failing-device-and-lmnew-read-only", "tabscan", "full", "lmnew-read-only", 8,
     LMNEW_NOT_CREATED + NO_STDOUT, {"LM.NEW": b"kept"}),
    ("tabscan-all-outputs-reach-a-size-limit", "tabscan", "file", "size-limit", 8,
     outputs_failing.LMNEW_FAILED + outputs_failing.REPORT_FAILED + NO_STDOUT,
     {"LM.NEW": outputs_failing.USERS[:outputs_failing.LIMIT],
      outputs_failing.REPORT_NAME: outputs_failing.REPORT[:outputs_failing.LIMIT],
      "stdout": outputs_failing.CONSOLE[:outputs_failing.LIMIT]}),
    ("linepick-reader-stops-after-first-bytes", "linepick", "first-bytes", None, 0, b"", {}),
    ("linepick-reader-gone-before-start", "linepick", "gone", None, 0, b"", {}),
    ("linepick-damaged-reader-gone", "unstamped", "gone", None, 2, b"", {}),
]


def size_limit():
    # Past the limit a write fails with EFBIG, instead of the signal ending the run.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (outputs_failing.LIMIT, outputs_failing.LIMIT))


def run_row(row, wine, programs, root, env):
    name, tool, stdout, setup, status, stderr_expected, after = row
    work = os.path.join(root, name)
    os.makedirs(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC"))
    with open(os.path.join(work, "R", "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"), "wb") as f:
        f.write(outputs_failing.TAB if setup == "size-limit" else TAB)
    with open(os.path.join(work, "LIST.TXT"), "wb") as f:
        f.write(LIST)
    if setup in ("report-read-only", "lmnew-read-only"):
        kept = os.path.join(work, REPORT_NAME if setup == "report-read-only" else "LM.NEW")
        with open(kept, "wb") as f:
            f.write(b"kept")
        os.chmod(kept, 0o444)
    argv = [wine, programs[tool]] + ([] if tool == "tabscan" else ["kraus"])
    env = dict(env, MV="R\\", LINEPICK="LIST.TXT")
    problems = []
    with open(os.path.join(root, name + ".err"), "w+b") as err:
        if stdout == "file":
            with open(os.path.join(work, "stdout"), "wb") as out:
                proc = subprocess.Popen(argv, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=err, preexec_fn=size_limit)
        else:
            proc = harness.start_with_stdout(argv, work, env,
                                             "pipe" if stdout == "first-bytes" else stdout, err)
        if stdout == "first-bytes":
            if not proc.stdout.read(100):
                problems.append("no output")
            proc.stdout.close()
        late = harness.wait_or_kill(proc, TIMEOUT)
        if late:
            return [late]
        err.seek(0)
        stderr = err.read()
    problems += harness.outcome_problems(proc.returncode, None, stderr, status,
                                         expected_stderr=stderr_expected)
    problems += harness.file_problems(work, after)
    return problems


def run_deep_program(wine, programs, root, env):
    """LINEPICK run from a directory 305 characters deep (past MAX_PATH on its own)."""
    deep = os.path.join(root, "deep", *(["P" * 60] * 5))
    os.makedirs(deep)
    program = os.path.join(deep, "LINEPICK.EXE")
    shutil.copy(programs["linepick"], program)
    work = os.path.join(root, "deep-work")
    os.makedirs(work)
    with open(os.path.join(work, "LIST.TXT"), "wb") as f:
        f.write(b":Header\r\nAnna Kraus\r\nBob\r\n")
    try:
        proc = subprocess.run([wine, program, "kraus"], cwd=work, env=dict(env, LINEPICK="LIST.TXT"),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return [f"no end within {TIMEOUT} s"]
    problems = []
    if proc.returncode != 0:
        problems.append(f"status {proc.returncode}, expected 0")
    if proc.stdout != b"\r\n:Header\r\nAnna Kraus\r\n":
        problems.append(f"standard output {proc.stdout!r}")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tabscan", required=True)
    ap.add_argument("--linepick", required=True)
    ap.add_argument("--unstamped", required=True, help="LINEPICK without its integrity stamp")
    ap.add_argument("--wine32", action="store_true", help="run 32-bit programs with Wine's 32-bit loader")
    opts = ap.parse_args()
    if opts.wine32:
        wines = ("/usr/lib/wine/wine", "/usr/lib/i386-linux-gnu/wine/wine")
        wineservers = ("/usr/lib/wine/wineserver32", "wineserver")
    else:
        wines = ("wine64", "/usr/lib/wine/wine64", "wine")
        wineservers = ("wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver")
    wine = next(filter(None, map(shutil.which, wines)), None)
    wineserver = next(filter(None, map(shutil.which, wineservers)), None)
    if wine is None or wineserver is None:
        raise SystemExit("Wine is needed (Debian packages wine64, and wine32:i386 for --wine32)")
    programs = {"tabscan": os.path.abspath(opts.tabscan), "linepick": os.path.abspath(opts.linepick),
                "unstamped": os.path.abspath(opts.unstamped)}
    root = tempfile.mkdtemp(prefix="wine-reader-")
    env = dict(os.environ, WINEPREFIX=os.path.join(root, "prefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    if opts.wine32:
        env["WINEARCH"] = "win32"  # a 32-bit prefix, as on 32-bit Windows
    failures = 0
    try:
        subprocess.run([wine, "wineboot", "-i"], env=env, capture_output=True, timeout=TIMEOUT)
        print("host edges of the Windows programs, under Wine")
        rows = [(row[0], lambda row=row: run_row(row, wine, programs, root, env)) for row in ROWS]
        rows.append(("linepick-program-file-past-max-path",
                     lambda: run_deep_program(wine, programs, root, env)))
        for name, run in rows:
            problems = run()
            print(("FAIL " if problems else "ok   ") + name)
            for p in problems:
                print("    " + p)
            failures += bool(problems)
        print(f"{len(rows) - failures} passed, {failures} failed")
    finally:
        subprocess.run([wineserver, "-k"], env=env, capture_output=True)
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
