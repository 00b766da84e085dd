#!/usr/bin/env python3
"""Times LINEPICK.COM and TABSCAN.COM in DOSBox against their floors, the .COM
programs of bench/dos/, and prints the time of each run and its ratio to the floor.

Usage: dos_time.py --build build/dos --list LIST --netdir NETDIR.TAB
                   [--before OLD/build/dos] [--runs N] [--rounds R] [TEXT...]

DOSBox runs on its normal core as a 386 at a fixed 3000 cycles per millisecond, so
the wall time of a session follows the instructions the programs run (3 million a
second), whatever else the host is doing. Each session runs one command N times
from a batch file; the time of a run is (session - empty session) / N, so that
DOSBox's own start-up is taken out while the program's start-up (and LINEPICK's
integrity check) stays in. The rounds run every case once each, interleaved; the
figure of a case is the median over the rounds.

Cases: an empty session; "LINEPICK ?" (start-up and integrity check alone);
LINEPICK with each TEXT (default: kraus x0815 e) on LIST; the scan floor
(SCANFLR.COM: 4 KiB reads, scasb / je / loop over every byte) on LIST; TABSCAN
on NETDIR.TAB; the copy floor (COPYFLR.COM: 4 KiB reads, lodsb / stosb / loop,
the copy written to a file) on NETDIR.TAB. LINEPICK's output and TABSCAN's
console go to files. With --before, the LINEPICK.COM and TABSCAN.COM of another
dos build tree run the same cases, as "before ...".

DOSBox's normal core counts a repeated string instruction (rep movsb, repne scasb)
as one cycle per byte, a third of what the floors' three-instruction loops cost;
a real 386 takes about 4 and 8 clocks per byte for them against about 20 for the
loops. See bench/README.md.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CONF = """[sdl]
output=surface
waitonerror=false
[dosbox]
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed 3000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
keyboardlayout=none
[autoexec]
mount c "{mount}"
c:
call C:\\RUN.BAT
exit
"""


def session(scratch, root, setup, command, runs):
    """Seconds of wall time for one DOSBox session that runs command runs times."""
    with open(os.path.join(root, "RUN.BAT"), "wb") as f:
        f.write(b"@echo off\r\n")
        for line in setup:
            f.write(line + b"\r\n")
        if command:
            for _ in range(runs):
                f.write(command + b"\r\n")
    conf_path = os.path.join(scratch, "dosbox.conf")
    with open(conf_path, "w") as f:
        f.write(CONF.replace("{mount}", root))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    subprocess.run([shutil.which("dosbox"), "-conf", conf_path], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=env, check=True,
                   timeout=600)
    return time.monotonic() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True, help="the dos preset's build tree")
    ap.add_argument("--list", required=True, help="the list for LINEPICK")
    ap.add_argument("--netdir", required=True, help="NETDIR.TAB for TABSCAN")
    ap.add_argument("--before", help="the dos build tree of an earlier LINEPICK and TABSCAN")
    ap.add_argument("--runs", type=int, default=10, help="runs of a command per session")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("texts", nargs="*", default=["kraus", "x0815", "e"])
    opts = ap.parse_args()

    programs = {
        "LINEPICK.COM": os.path.join(opts.build, "bin", "LINEPICK.COM"),
        "TABSCAN.COM": os.path.join(opts.build, "bin", "TABSCAN.COM"),
        "SCANFLR.COM": os.path.join(opts.build, "bench", "SCANFLR.COM"),
        "COPYFLR.COM": os.path.join(opts.build, "bench", "COPYFLR.COM"),
    }
    if opts.before:
        programs["OLDLP.COM"] = os.path.join(opts.before, "bin", "LINEPICK.COM")
        programs["OLDTS.COM"] = os.path.join(opts.before, "bin", "TABSCAN.COM")
    lp_setup = [b"SET LINEPICK=C:\\LIST.TXT"]
    # (name, batch lines before the runs, the command run, what its figure is held against)
    cases = [("empty", [], b"", None),
             ("LINEPICK ?", lp_setup, b"LINEPICK.COM ? >C:\\OUT.TXT", None),
             ("scan floor", [], b"SCANFLR.COM C:\\LIST.TXT", None)]
    for text in opts.texts:
        cases.append((f"LINEPICK {text}", lp_setup,
                      b"LINEPICK.COM " + text.encode() + b" >C:\\OUT.TXT", "scan floor"))
        if opts.before:
            cases.append((f"before LINEPICK {text}", lp_setup,
                          b"OLDLP.COM " + text.encode() + b" >C:\\OUT.TXT", "scan floor"))
    cases += [("copy floor", [], b"COPYFLR.COM C:\\MHS\\MAIL\\PUBLIC\\NETDIR.TAB C:\\COPY.OUT",
               None),
              ("TABSCAN", [b"SET MV=C:\\"], b"TABSCAN.COM >C:\\CONSOLE.TXT", "copy floor")]
    if opts.before:
        cases += [("before LINEPICK ?", lp_setup, b"OLDLP.COM ? >C:\\OUT.TXT", None),
                  ("before TABSCAN", [b"SET MV=C:\\"], b"OLDTS.COM >C:\\CONSOLE.TXT",
                   "copy floor")]

    with tempfile.TemporaryDirectory(prefix="dos-time-") as scratch:
        root = os.path.join(scratch, "c")
        os.makedirs(os.path.join(root, "MHS", "MAIL", "PUBLIC"))
        for name, path in programs.items():
            shutil.copy(path, os.path.join(root, name))
        shutil.copy(opts.list, os.path.join(root, "LIST.TXT"))
        shutil.copy(opts.netdir, os.path.join(root, "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"))

        times = {name: [] for name, _, _, _ in cases}
        out_sizes = {}
        for _ in range(opts.rounds):
            for name, setup, command, _ in cases:
                times[name].append(session(scratch, root, setup, command, opts.runs))
                out = os.path.join(root, "OUT.TXT")
                if "LINEPICK" in name and os.path.exists(out):
                    out_sizes[name] = os.path.getsize(out)
                    os.remove(out)

    empty = statistics.median(times["empty"])
    per_run = {name: (statistics.median(t) - empty) / opts.runs
               for name, t in times.items() if name != "empty"}
    print(f"DOSBox normal core, cputype=386, cycles=fixed 3000; {opts.rounds} rounds of "
          f"{opts.runs} runs per case, median; empty session {empty:.2f} s taken out")
    print(f"list {os.path.getsize(opts.list)} bytes; NETDIR.TAB {os.path.getsize(opts.netdir)} "
          f"bytes; LINEPICK.COM {os.path.getsize(programs['LINEPICK.COM'])} bytes, "
          f"TABSCAN.COM {os.path.getsize(programs['TABSCAN.COM'])} bytes")
    print(f"{'run':<24} {'s per run':>10} {'x floor':>8}  output")
    for name, _, _, against in cases:
        if name == "empty":
            continue
        ratio = f"{per_run[name] / per_run[against]:8.2f}" if against else " " * 8
        size = f"{out_sizes[name]} bytes" if name in out_sizes else ""
        print(f"{name:<24} {per_run[name]:10.3f} {ratio}  {size}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
