"""Loads the end-to-end cases of tests/e2e/*.cases (format in README.md).

Every platform's runner reads the cases through select(): a case says what
its run needs (NEEDS), each runner what it can give; a case that needs more,
or that its file marks as not for the platform, is reported as skipped, with
the reason.
"""
import os
import re
from dataclasses import dataclass, field

import records
import screens

# What a case's run may need beyond the common ground of every runner (a fresh
# directory with the case's files, its environment, command line and standard
# input, standard output and status compared). The keys of a case give them;
# the text says what is missing when a runner cannot give one.
NEEDS = {
    "file-size-limit": "a limit on the size of the files the run writes",
    "unwritable-stdout": "standard output on a device whose writes fail",
    "stdout-file": "standard output into a file",
    "read-only-file": "an input file that cannot be written",
    "changed-program": "a copy of the program with one byte changed",
    "unstamped-program": "the program without its integrity stamp",
    "host-path": "a look at a path of the host outside the case's directory",
    "unreadable-file": "a file that opens but cannot be read",
}


@dataclass
class Case:
    name: str
    tool: str
    where: str                      # file:line of the "case" line
    args: bytes = b""               # raw command line after the program name
    env: dict = field(default_factory=dict)        # bytes name -> bytes value
    stdin: bytes = b""
    files: list = field(default_factory=list)      # (path with "/", bytes)
    dirs: list = field(default_factory=list)
    readonly: list = field(default_factory=list)
    status: int = None
    stdout: bytes = None
    expect: dict = field(default_factory=dict)     # name -> bytes
    absent: list = field(default_factory=list)
    skip: dict = field(default_factory=dict)       # platform -> reason
    needs: set = field(default_factory=set)        # names of NEEDS, also those the keys below give
    fsize: int = None               # file-size limit for the run
    stdout_full: bool = False       # standard output on a device whose writes fail
    stdout_file: bool = False       # standard output into a regular file, under fsize too
    program: str = None             # "corrupt" or "unstamped": another program file
    untouched: list = field(default_factory=list)  # host paths the run must leave as they are


_NAMESPACE = {name: getattr(records, name) for name in ("record", "host", "local", "remote", "crlf")}
_NAMESPACE["usage"] = screens.usage
PLATFORMS = ("posix", "dos", "windows")


def _value(text, where):
    try:
        return eval("(" + text + "\n)", {"__builtins__": {}}, dict(_NAMESPACE))
    except Exception as e:
        raise SystemExit(f"{where}: bad value {text!r}: {e}")


def _bytes(text, where):
    v = _value(text, where)
    if isinstance(v, str):
        v = v.encode("latin-1")
    if not isinstance(v, (bytes, bytearray)):
        raise SystemExit(f"{where}: expected bytes, got {type(v).__name__}")
    return bytes(v)


def _logical_lines(path):
    """(line number, text) with continuation lines joined to their first line."""
    out = []
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line[0] in " \t":
                if not out:
                    raise SystemExit(f"{path}:{number}: continuation without a line")
                out[-1][1] += "\n" + line
            else:
                out.append([number, line])
    return out


def tool_of(path):
    return re.split(r"[-.]", os.path.basename(path))[0]


def load(path):
    cases, names = [], set()
    case = None
    for number, text in _logical_lines(path):
        where = f"{path}:{number}"
        key, _, rest = text.partition(" ")
        rest = rest.strip()
        if key == "case":
            if not rest or rest in names:
                raise SystemExit(f"{where}: missing or repeated case name {rest!r}")
            names.add(rest)
            case = Case(name=rest, tool=tool_of(path), where=where)
            cases.append(case)
            continue
        if case is None:
            raise SystemExit(f"{where}: {key!r} before the first case")
        if key == "args":
            case.args = _bytes(rest, where)
        elif key == "env":
            name, eq, value = rest.partition("=")
            if not eq or not name:
                raise SystemExit(f"{where}: env needs NAME=value")
            case.env[name.encode("latin-1")] = _bytes(value, where)
        elif key == "stdin":
            case.stdin = _bytes(rest, where)
        elif key in ("file", "expect"):
            name, _, value = rest.partition(" ")
            content = _bytes(value, where)
            if key == "file":
                case.files.append((name, content))
            else:
                case.expect[name] = content
        elif key in ("dir", "readonly", "absent"):
            getattr(case, key if key != "dir" else "dirs").append(rest)
            if key == "readonly":
                case.needs.add("read-only-file")
        elif key == "status":
            case.status = int(rest)
        elif key == "stdout":
            case.stdout = _bytes(rest, where)
        elif key == "skip":
            platform, _, reason = rest.partition(" ")
            if platform not in PLATFORMS:
                raise SystemExit(f"{where}: unknown platform {platform!r}")
            case.skip[platform] = _value(reason, where)
        elif key == "needs":
            unknown = [n for n in rest.split() if n not in NEEDS]
            if not rest or unknown:
                raise SystemExit(f"{where}: needs takes names of {', '.join(NEEDS)}")
            case.needs.update(rest.split())
        elif key == "fsize":
            case.fsize = int(rest)
            case.needs.add("file-size-limit")
        elif key == "stdout-full":
            case.stdout_full = True
            case.needs.add("unwritable-stdout")
        elif key == "stdout-file":
            case.stdout_file = True
            case.needs.add("stdout-file")
        elif key == "untouched":
            if not rest.startswith("/"):
                raise SystemExit(f"{where}: untouched needs an absolute path")
            case.untouched.append(rest)
            case.needs.add("host-path")
        elif key == "program":
            if rest not in ("corrupt", "unstamped"):
                raise SystemExit(f"{where}: program is corrupt or unstamped")
            case.program = rest
            case.needs.add("changed-program" if rest == "corrupt" else "unstamped-program")
        else:
            raise SystemExit(f"{where}: unknown key {key!r}")
    for c in cases:
        if c.status is None or c.stdout is None:
            raise SystemExit(f"{c.where}: case {c.name} needs status and stdout")
    return cases


def select(paths, platform, gives, programs, unstamped=(), only=None, cannot_give=None):
    """The cases of these files that a runner on platform can run, and (case,
    reason) for the others. gives: the NEEDS the runner can give any case, to
    which the unstamped program is added for the tools in unstamped; programs,
    unstamped: tool -> program path; only: a part of the names to run;
    cannot_give: the runner's own test of a case, the reason or None."""
    selected, skipped = [], []
    for path in paths:
        for case in load(path):
            if only and only not in case.name:
                continue
            given = set(gives) | ({"unstamped-program"} if case.tool in unstamped else set())
            missing = [NEEDS[n] for n in sorted(case.needs - given)]
            reason = (case.skip.get(platform)
                      or (case.tool not in programs and f"no program given for {case.tool}")
                      or (missing and "needs " + " and ".join(missing))
                      or (cannot_give and cannot_give(case)))
            if reason:
                skipped.append((case, reason))
            else:
                selected.append(case)
    return selected, skipped


def split_command_line(line):
    """The DOS command-line rules, read independently of the C++ splitter."""
    end = re.search(rb"[\r\0]", line)
    if end:
        line = line[:end.start()]
    args, cur, quoting, i = [], None, False, 0
    while i < len(line):
        c = line[i:i + 1]
        if c in (b" ", b"\t") and not quoting:
            if cur is not None:
                args.append(cur)
                cur = None
            i += 1
            continue
        if cur is None:
            cur = b""
        if c == b"\\":
            j = i
            while line[j:j + 1] == b"\\":
                j += 1
            n = j - i
            if line[j:j + 1] == b'"':
                cur += b"\\" * (n // 2)
                if n % 2:
                    cur += b'"'
                    j += 1
            else:
                cur += b"\\" * n
            i = j
        elif c == b'"':
            quoting = not quoting
            i += 1
        else:
            cur += c
            i += 1
    if cur is not None:
        args.append(cur)
    return args


def find_blind(root, name):
    """The path of name below root, each component matched without regard to case
    (the exact name first), as DOS and Windows find it; None when there is none."""
    path = root
    for part in name.split("/"):
        try:
            entries = os.listdir(path)
        except OSError:
            return None
        match = next((e for e in entries if e == part), None) or \
            next((e for e in entries if e.lower() == part.lower()), None)
        if match is None:
            return None
        path = os.path.join(path, match)
    return path


def tree(root):
    """Every file and directory below root, as paths relative to it."""
    found = set()
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(top, name), root))
    return found


def check_files(case, work, root, before, made=()):
    """What is wrong with the files a run left: the expected ones in work, byte for
    byte, none of the absent ones, and nothing new below root that is not in
    before, made (paths relative to root) or expected."""
    problems, made = [], set(made)
    for name, content in case.expect.items():
        path = find_blind(work, name)
        if path is None or not os.path.isfile(path):
            problems.append(f"file {name} missing")
            continue
        made.add(os.path.relpath(path, root))
        with open(path, "rb") as f:
            actual = f.read()
        if actual != content:
            problems.append(f"file {name} differs: " + first_difference(content, actual))
    for name in case.absent:
        if find_blind(work, name) is not None:
            problems.append(f"file {name} exists")
    extra = sorted(tree(root) - before - made)
    if extra:
        problems.append(f"unexpected files: {extra}")
    return problems


def report(case, problems, where=""):
    """Prints the outcome of one case; where adds to its place in the case file.
    Returns whether it passed."""
    if not problems:
        print(f"ok   {case.tool}/{case.name}")
        return True
    print(f"FAIL {case.tool}/{case.name} ({case.where}{where})")
    for p in problems:
        print("    " + p)
    return False


def program_paths(values):
    """TOOL=PATH arguments as a dictionary."""
    return dict(v.partition("=")[::2] for v in values)


def first_difference(expected, actual):
    """A short hex view of where two byte strings first differ."""
    n = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
             min(len(expected), len(actual)))
    lo = max(0, n - 16)
    return (f"first difference at byte {n} (expected {len(expected)} bytes, got {len(actual)})\n"
            f"      expected: {expected[lo:n + 32].hex(' ')}\n"
            f"           got: {actual[lo:n + 32].hex(' ')}\n"
            f"      expected: {expected[lo:n + 32]!r}\n"
            f"           got: {actual[lo:n + 32]!r}")
