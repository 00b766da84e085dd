#!/usr/bin/env python3
"""Times linepick.exe, 64- and 32-bit, against the Windows floor under Wine.

Usage: bench/windows.py [--runs N] [--list-bytes BYTES]

Builds the Windows programs in Release (build/bench-windows/win64 and win32),
the floor bench/floor_windows.cpp for both bitnesses and the POSIX linepick,
whose output every Windows run must give byte for byte; writes the telephone
and wide lists of bench/run.sh into bench/data when they are missing, and
reads them back into the page cache as run.sh does. Then for each sparse
text of run.sh it runs, in one Wine prefix per bitness with its wineserver
kept running, linepick.exe and the floor on the list and on an empty list,
by turns, N times each after a warm-up run. Wine's start-up (about 20 ms
with the server running) is taken out: a command's time is the median of its
runs on the list less the median of its runs on the empty list. It prints a
table of those times, one row a case, with each program's ratio to the floor
of its bitness, and the goal: every ratio at most 1.5.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(ROOT, "bench", "data")
BUILD = os.path.join(ROOT, "build", "bench-windows")
GOAL = 1.5
LONG60 = b"ALSO REACHABLE VIA THE FRONT DESK MOBILE NUMBER CHANGES SOON"
# The sparse texts of bench/run.sh on its two lists: label, text (bytes of code page 437).
CASES = [
    ("list-large.txt", [("'x0815'", b"x0815"), ("':--- SALES'", b":--- SALES"),
                        ("'\\201LLER'", b"\x81LLER"), ("60 characters", LONG60),
                        ("'kraus'", b"kraus"), ("'kraut'", b"kraut")]),
    ("wide-large.txt", [("'EXT 0815'", b"EXT 0815"), ("':=== SALES'", b":=== SALES"),
                        ("'\\224NIG ANNA'", b"\x94NIG ANNA"), ("60 characters", LONG60),
                        ("'kraus'", b"kraus"), ("'kraut'", b"kraut")]),
]
# Each bitness: its toolchain file, the mingw compiler of the floor, Wine's loader and server.
BITNESSES = [
    ("64", "mingw", "x86_64-w64-mingw32-g++", ("wine64", "/usr/lib/wine/wine64"),
     ("/usr/lib/wine/wineserver64", "wineserver")),
    ("32", "mingw32", "i686-w64-mingw32-g++", ("/usr/lib/wine/wine", "/usr/lib/i386-linux-gnu/wine/wine"),
     ("/usr/lib/wine/wineserver32", "wineserver")),
]


def run(argv, **kw):
    subprocess.run(argv, check=True, **kw)


def find_program(names):
    found = next(filter(None, map(shutil.which, names)), None)
    if found is None:
        sys.exit(f"none of {', '.join(names)} found (Debian packages wine64, wine32:i386)")
    return found


def build(list_bytes):
    os.makedirs(BUILD, exist_ok=True)
    quiet = {"stdout": subprocess.DEVNULL}
    host = os.path.join(BUILD, "posix")
    run(["cmake", "-S", ROOT, "-B", host, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"], **quiet)
    run(["cmake", "--build", host, "-j", str(os.cpu_count())], **quiet)
    programs = {"posix": os.path.join(host, "bin", "linepick")}
    for bits, toolchain, cxx, _, _ in BITNESSES:
        tree = os.path.join(BUILD, "win" + bits)
        run(["cmake", "-S", ROOT, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
             "-DTOOLS_PLATFORM=windows", f"-DCMAKE_TOOLCHAIN_FILE={ROOT}/cmake/{toolchain}-toolchain.cmake"],
            **quiet)
        run(["cmake", "--build", tree, "-j", str(os.cpu_count())], **quiet)
        programs["linepick" + bits] = os.path.join(tree, "bin", "linepick.exe")
        floor = os.path.join(BUILD, f"floor{bits}.exe")
        run([cxx, "-O2", "-msse2", "-static", "-o", floor, os.path.join(ROOT, "bench", "floor_windows.cpp")])
        programs["floor" + bits] = floor
    make_data = os.path.join(BUILD, "make_data")
    run(["c++", "-O2", "-o", make_data, os.path.join(ROOT, "bench", "make_data.cpp")])
    os.makedirs(DATA, exist_ok=True)
    for kind, size, name in (("list", list_bytes, "list-large.txt"), ("wide", list_bytes // 2, "wide-large.txt")):
        path = os.path.join(DATA, name)
        have = os.path.getsize(path) if os.path.exists(path) else 0
        if not size <= have < size + 4096:
            run([make_data, kind, str(size), path])
    return programs


def read_back(paths):
    """Each list dropped from the page cache and read back, so that it lies there
    in the large folios of readahead, as in bench/run.sh."""
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        while os.read(fd, 1 << 24):
            pass
        os.close(fd)


class Wine:
    """A prefix of one bitness with its wineserver kept running."""

    def __init__(self, bits, loaders, servers, scratch):
        self.wine, self.server = find_program(loaders), find_program(servers)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": scratch,
                    "WINEPREFIX": os.path.join(scratch, "prefix" + bits), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8", "TMPDIR": scratch}
        if bits == "32":
            self.env["WINEARCH"] = "win32"
        run([self.wine, "wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run([self.server, "-w"], env=self.env)
        subprocess.Popen([self.server, "-p"], env=self.env)

    def timed(self, argv, env, out):
        """Seconds that the program took, Wine's start-up included; its output in out."""
        # Standard error into a file: a pipe would stay open in the Wine processes
        # that the run may start in the background.
        with open(out, "wb") as f, tempfile.TemporaryFile() as err:
            start = time.perf_counter()
            proc = subprocess.run([self.wine] + argv, env=dict(self.env, **env), stdout=f, stderr=err,
                                  stdin=subprocess.DEVNULL)
            took = time.perf_counter() - start
            if proc.returncode != 0:
                err.seek(0)
                sys.exit(f"{' '.join(argv)}: status {proc.returncode}: {err.read().decode('latin-1')}")
        return took

    def close(self):
        subprocess.run([self.server, "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run([self.server, "-w"], env=self.env)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.file_digest(f, "sha256").hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=5, help="runs of each command on each list")
    ap.add_argument("--list-bytes", type=int, default=1073741824, help="size of the telephone list")
    opts = ap.parse_args()
    programs = build(opts.list_bytes)
    read_back([os.path.join(DATA, name) for name, _ in CASES])

    scratch = tempfile.mkdtemp(prefix="bench-windows-")
    wines = {}
    try:
        for bits, _, _, loaders, servers in BITNESSES:
            wines[bits] = Wine(bits, loaders, servers, scratch)
        empty = os.path.join(scratch, "empty.txt")
        open(empty, "wb").close()
        out = os.path.join(scratch, "out")
        rows, goals, starts = [], [], []
        for list_name, texts in CASES:
            path = os.path.join(DATA, list_name)
            for label, text in texts:
                # The command line reaches the programs in the OEM code page (437 here):
                # Wine takes it in UTF-8 from the host.
                arg = text.decode("cp437")
                with open(out, "wb") as f:
                    subprocess.run([programs["posix"], text], env={"LINEPICK": path}, stdout=f, check=True)
                want = digest(out)
                # Each command: its name, its bitness, and what it runs on a list (the
                # command line and the variables).
                commands = []
                for bits in wines:
                    commands.append((f"linepick.exe {bits}-bit", bits,
                                     lambda target, bits=bits: ([programs["linepick" + bits], arg],
                                                                {"LINEPICK": windows_path(target)})))
                    commands.append((f"floor {bits}-bit", bits,
                                     lambda target, bits=bits: ([programs["floor" + bits], windows_path(target)],
                                                                {})))
                # The runs on the list, and on the empty list, of each command.
                times = {name: ([], []) for name, *_ in commands}
                for r in range(opts.runs + 1):
                    for name, bits, on in commands:
                        for which, target in enumerate((path, empty)):
                            t = wines[bits].timed(*on(target), out)
                            if name.startswith("linepick") and target == path and digest(out) != want:
                                sys.exit(f"{name} {label} on {list_name}: output differs from the POSIX program's")
                            if r > 0:  # the first round warms up
                                times[name][which].append(t)
                net = {name: statistics.median(full) - statistics.median(start)
                       for name, (full, start) in times.items()}
                row = [f"{list_name}, {label}"]
                for bits in wines:
                    floor = net[f"floor {bits}-bit"]
                    ratio = net[f"linepick.exe {bits}-bit"] / floor
                    row += [net[f"linepick.exe {bits}-bit"] * 1000, floor * 1000, ratio]
                    goals.append((row[0], f"linepick.exe {bits}-bit", ratio))
                rows.append(row)
                starts += [statistics.median(start) * 1000 for _, start in times.values()]
    finally:
        for wine in wines.values():
            wine.close()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"    {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, {os.cpu_count()} cores, "
          f"{opts.runs} runs of each command; Wine's start-up, {min(starts):.0f} to {max(starts):.0f} ms, "
          "taken out")
    print()
    print("| case | linepick.exe 64-bit ms | floor 64-bit ms | ÷ floor "
          "| linepick.exe 32-bit ms | floor 32-bit ms | ÷ floor |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for case, *figures in rows:
        cells = [f"{figures[i]:.1f}" if i % 3 != 2 else f"{figures[i]:.2f}×" for i in range(len(figures))]
        print(f"| {case} | " + " | ".join(cells) + " |")
    print()
    worst = max(goals, key=lambda g: g[2])
    missed = sum(1 for g in goals if g[2] > GOAL)
    print(f"goal: linepick.exe at most {GOAL}× the floor of its bitness: "
          f"met in {len(goals) - missed} of {len(goals)}; worst {worst[0]}, {worst[1]}: {worst[2]:.2f}×")
    return 0


if __name__ == "__main__":
    sys.exit(main())
