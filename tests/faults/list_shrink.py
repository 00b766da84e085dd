#!/usr/bin/env python3
"""LINEPICK on a list that another process cuts shorter while LINEPICK has it
mapped: the run must end as a failed read does, with status 0, what it printed
before kept (a beginning of what the whole list gives) and "Error:  Could not
read LIST.TXT" as its last line, and nothing of what lay behind the cut printed
after it.

LINEPICK prints every line of the list, so that it soon waits for its standard
output, a pipe read only once the cut is made: it then holds the list mapped,
with most of it still to scan. The cut falls inside a page, on a page edge and
at 0, and inside the last page before the end of a block of standard output's
buffer: the rest of that page reads as zeros, which a copy into the buffer
would take and the write of the block would print.

On a terminal every piece handed on is a write of its own: a cut inside the
last page of a piece, or inside the short piece at the end of the list, would
print the zeros of the rest of that page the same way.

Under Wine, with --wine (--wine32 for a 32-bit program), the host cuts the file
of a Windows program: Windows itself refuses to shrink a mapped file. The
terminal runs are POSIX ones.

Usage: list_shrink.py --linepick PATH [--wine | --wine32]
"""
import argparse
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import models  # noqa: E402

READ_FAILED = b"Error:  Could not read LIST.TXT\r\n"
LIST_BYTES = 48 * 2 ** 20
# Standard output's buffer on the hosts (text/buffer_sizes.h); a block of it holds
# the empty line printed first and then the list's bytes, so that it ends 2
# bytes before a multiple of its size in the list.
STDOUT_BUFFER = 131072
# What the program may have printed before the cut: a full pipe and its own
# buffer, with room to spare.
PRINTED_BEFORE_MAX = 2 ** 20


def make_list():
    lines = []
    size = i = 0
    while size < LIST_BYTES:
        line = b"Anna Kraus %08d x%04d\r\n" % (i, i % 9999)
        lines.append(line)
        size += len(line)
        i += 1
    return b"".join(lines)


def waiting(pid):
    """Whether the process sleeps (waits for its output to be read)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except OSError:
        return False


def shrunk_run(argv, work, env, path, cut):
    proc = subprocess.Popen(argv, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Waits until the program has filled the pipe and its own buffer and waits.
    os.set_blocking(proc.stdout.fileno(), False)
    start = time.monotonic()
    first = b""
    while time.monotonic() - start < 30:
        time.sleep(0.05)
        if waiting(proc.pid):
            try:
                first = os.read(proc.stdout.fileno(), 1)  # the pipe is full
            except BlockingIOError:
                continue
            break
    os.truncate(path, cut)
    os.set_blocking(proc.stdout.fileno(), True)
    rest, err = proc.communicate(timeout=120)
    return proc.returncode, first + rest, err


# The pieces in which the scan hands a long run of printed lines on (scan_state.h).
CHUNK = 32768


def read_rest(fd):
    got = b""
    while True:
        try:
            piece = os.read(fd, 65536)
        except OSError:  # EIO once the program has closed the terminal
            return got
        if not piece:
            return got
        got += piece


def output_problems(name, out, whole):
    """The printed bytes of a run whose list was cut, without the read failure's
    message, and what is wrong with its output: it must end with that message,
    and what comes before it must be a beginning of the whole list's output,
    without a zero byte, which the list never held."""
    body = out[: -len(READ_FAILED)] if out.endswith(READ_FAILED) else out
    problems = []
    if not out.endswith(READ_FAILED):
        problems.append(f"{name}: the output does not end with the read failure: {out[-80:]!r}")
    if b"\0" in body:
        problems.append(f"{name}: {body.count(0)} zero bytes printed, which the list never held")
    elif not whole.startswith(body):
        problems.append(f"{name}: the {len(body)} bytes printed are no beginning of the whole "
                        f"list's output")
    return body, problems


def terminal_runs(program, work, env, path):
    """Cuts on a terminal, what went wrong, one text per problem. The list is
    one run of printed lines, found whole before LINEPICK prints its first
    chunk; each chunk is a write of its own, and LINEPICK waits in the first.
    One cut falls inside the last page of a chunk, the other in the list's last
    page, inside the short piece that ends the run."""
    data = make_list()[: 100 * CHUNK + 1000]
    whole = b"\r\n" + data
    problems = []
    for cut in (40 * CHUNK - 2000, len(data) - 500):
        with open(path, "wb") as f:
            f.write(data)
        master, slave = pty.openpty()
        tty.setraw(slave)  # the bytes as written, without the terminal's line ends
        proc = subprocess.Popen([program, "kraus"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)
        start = time.monotonic()
        while time.monotonic() - start < 30 and not waiting(proc.pid):
            time.sleep(0.05)
        os.truncate(path, cut)
        out = read_rest(master)
        os.close(master)
        proc.wait(timeout=120)
        err = proc.stderr.read()
        proc.stderr.close()
        name = f"terminal, cut to {cut} bytes"
        run_problems = []
        if proc.returncode != 0:
            run_problems.append(f"{name}: status {proc.returncode}")
        body, found = output_problems(name, out, whole)
        run_problems += found
        if err:
            run_problems.append(f"{name}: standard error {err[:200]!r}")
        print(f"{'FAIL' if run_problems else 'ok  '} {name}: status {proc.returncode}, {len(body)} "
              f"bytes printed")
        problems += run_problems
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--linepick", required=True)
    ap.add_argument("--wine", action="store_true")
    ap.add_argument("--wine32", action="store_true")
    opts = ap.parse_args()
    program = os.path.abspath(opts.linepick)
    argv = [program, "kraus"]
    data = make_list()
    # Every line holds the name, so the output is the empty line and the list:
    # the model, checked on a beginning, need not take the whole list.
    assert models.linepick(b"KRAUS", data[:100000]) == b"\r\n" + data[:100000]
    whole = b"\r\n" + data
    problems = []
    with tempfile.TemporaryDirectory(prefix="fault-shrink-") as work:
        path = os.path.join(work, "LIST.TXT")
        env = dict(os.environ, LINEPICK="LIST.TXT")
        if opts.wine or opts.wine32:
            loaders = ("/usr/lib/wine/wine", "wine") if opts.wine32 else ("wine64", "/usr/lib/wine/wine64")
            loader = next(filter(None, map(shutil.which, loaders)), None)
            if loader is None:
                print("skipped: no Wine loader")
                return 77
            env.update(WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all")
            subprocess.run([loader, "wineboot", "-i"], env=env, capture_output=True, timeout=300)
            argv = [loader] + argv
        page_ends = [k * STDOUT_BUFFER - back for k, back in ((24, 2000), (40, 100), (57, 3900), (73, 1000))]
        for cut in [LIST_BYTES // 3 + 1000, LIST_BYTES // 2 // 65536 * 65536, 0] + page_ends:
            with open(path, "wb") as f:
                f.write(data)
            status, out, err = shrunk_run(argv, work, env, path, cut)
            name = f"cut to {cut} bytes"
            if status != 0:
                problems.append(f"{name}: status {status} (a negative one is the signal)")
            body, found = output_problems(name, out, whole)
            problems += found
            if len(body) > 2 + cut + PRINTED_BEFORE_MAX:
                problems.append(f"{name}: {len(body)} bytes printed, more than the list's first "
                                f"{cut} bytes give and what may have been printed before the cut")
            if err and argv[0] == program:
                problems.append(f"{name}: standard error {err[:200]!r}")
            print(f"{'FAIL' if problems else 'ok  '} {name}: status {status}, {len(body)} bytes "
                  f"printed, then {'the read failure' if out.endswith(READ_FAILED) else 'no message'}")
        if argv[0] == program:
            problems += terminal_runs(program, work, env, path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
