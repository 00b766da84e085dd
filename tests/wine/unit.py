#!/usr/bin/env python3
"""Runs a unit test program of the Windows build under Wine.

Usage: unit.py [--wine32] [--timeout SECONDS] PROGRAM.EXE [ARGUMENT...]

The program runs in a fresh prefix of its own (its scratch files go into the
prefix's TEMP), with its output on the host's standard output; the status is
the program's. A run that does not end within the timeout fails.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile


def find_program(names):
    return next(filter(None, map(shutil.which, names)), None)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--wine32", action="store_true", help="run a 32-bit program with Wine's 32-bit loader")
    ap.add_argument("--timeout", type=int, default=240, help="seconds for the prefix and the run")
    ap.add_argument("program")
    ap.add_argument("arguments", nargs=argparse.REMAINDER)
    opts = ap.parse_args()
    if opts.wine32:
        wine = find_program(("/usr/lib/wine/wine", "/usr/lib/i386-linux-gnu/wine/wine"))
        wineserver = find_program(("/usr/lib/wine/wineserver32", "wineserver"))
    else:
        wine = find_program(("wine64", "/usr/lib/wine/wine64", "wine"))
        wineserver = find_program(("wineserver", "/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver"))
    if not wine or not wineserver:
        print("wine32 and wineserver are needed (Debian package wine32:i386)" if opts.wine32
              else "wine64 and wineserver are needed (Debian package wine64)")
        return 1

    scratch = tempfile.mkdtemp(prefix="wine-unit-")
    try:
        # Wine keeps its server's directory in TMPDIR: inside the scratch directory
        # it goes when the run is over.
        os.makedirs(os.path.join(scratch, "tmp"))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": scratch,
               "WINEPREFIX": os.path.join(scratch, "prefix"), "TMPDIR": os.path.join(scratch, "tmp"),
               "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C"}
        if opts.wine32:
            env["WINEARCH"] = "win32"  # a 32-bit prefix, as on 32-bit Windows
        # The prefix is made to its end first, so that its setting up in the
        # background does not run alongside the test.
        for command, output in (([wine, "wineboot", "-i"], subprocess.DEVNULL), ([wineserver, "-w"], None),
                                ([wine, opts.program] + opts.arguments, None)):
            proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=output, start_new_session=True)
            try:
                status = proc.wait(timeout=opts.timeout)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                print(f"FAIL: {' '.join(command)} did not end within {opts.timeout} seconds")
                status = 1
                break
        subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([wineserver, "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return status
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
