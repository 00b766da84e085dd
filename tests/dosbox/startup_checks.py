"""What the DOS start-up adds to the tools' cases: fault traps, the program
path and its absence on DOS 2, exact variable lookup, closed standard handles
and full disks. Each check is a run of the probe program or of a tool in the
same DOS session as the cases."""
from dataclasses import dataclass

from batch import DosRun
import cases as case_files
from records import crlf, host


@dataclass(frozen=True)
class Drives:
    """Where a target has its disks for the checks, and what it cannot do."""
    empty: str          # an empty 360 KB floppy disk
    full: str           # a disk with one cluster of 1,024 bytes free
    no_dos_2: str = ""  # why the target cannot pose as DOS 2 for one run, if it cannot


DOSBOX_DRIVES = Drives("A:", "B:")


def startup_checks(dos_programs, drives):
    """The checks that the given programs allow, as runs of RUN.BAT, and those the
    target cannot give, as (case, reason).

    dos_programs: (tool, kind) -> DOS path, "probe" for the probe program."""
    probe = dos_programs.get(("probe", None))
    checks, skipped = [], []

    def check(name, steps, status, stdout, untracked=(), stdout_path=None, **fields):
        case = case_files.Case(name=name, tool="dos", where="startup_checks.py", status=status,
                               stdout=stdout, **fields)
        if drives.no_dos_2 and b"ver set 2 11" in steps:
            skipped.append((case, drives.no_dos_2))
        else:
            checks.append(DosRun(case, steps, frozenset(untracked), stdout_path))

    if probe:
        check("divide-error-ends-the-run", [(probe, b"D")], 240, b"")
        check("invalid-opcode-ends-the-run", [(probe, b"U")], 246, b"")
        check("fault-vectors-restored-at-every-exit",
              [(probe, b"V"), (probe, b"D"), (probe, b"U"), (probe, b"P"), (probe, b"V")], 0,
              b"recorded\r\nC:\\BIN\\DOSPROBE.COM\r\nsame\r\n", untracked={"VECTORS.TXT"})
        check("program-path-absent-on-dos-2", [b"ver set 2 11", (probe, b"P"), b"ver set 5 0"], 0,
              b"(none)\r\n")
        # Standard output closed is standard output that cannot be written (status 1,
        # nothing on it), and the file created afterwards gets none of it.
        check("closed-standard-handles-stay-taken", [(probe, b"H")], 1, b"",
              expect={"HANDLES.TXT": b"file"})
        # An empty 360 KB floppy: 708 blocks fit, the 709th does not.
        check("full-disk-makes-a-write-fail", [(probe, b"F " + drives.empty.encode() + b"\\FULL.DAT")], 0,
              b"708 blocks written\r\n")
        check("string-kernels-agree-with-plain-loops", [(probe, b"C")], 0, b"kernels agree\r\n")
        check("variables-found-by-exact-name",
              [(probe, b"E MV"), (probe, b"E MVX"), (probe, b"E M"), (probe, b"E mv")], 0,
              b"[=x]\r\n[  abc]\r\nunset\r\nunset\r\n", env={b"MV": b"=x", b"MVX": b"  abc"})
    linepick = dos_programs.get(("linepick", None))
    full = drives.full.encode() + b"\\FOUND.TXT"
    if linepick:
        check("linepick-check-fails-on-dos-2",
              [b"ver set 2 11", (linepick, b"kel"), b"ver set 5 0"], 2,
              b"Error:  LINEPICK has been altered or damaged.\r\n")
        # One cluster free: LINEPICK's output, buffered for the file, fills it, and
        # the rest cannot be written. The file is copied back to be compared.
        lines = [b"%04d xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" % i for i in range(40)]
        check("linepick-output-into-a-file-on-a-full-disk",
              [(linepick, b"xxx"), b"copy " + full + b" ..\\..\\..\\STDOUT"], 1,
              crlf(b"", *lines)[:1024], stdout_path=full,
              env={b"LINEPICK": b"LIST.TXT"}, files=[("LIST.TXT", crlf(*lines))])
    tabscan = dos_programs.get(("tabscan", None))
    if tabscan:
        check("tabscan-runs-on-dos-2",
              [b"ver set 2 11", (tabscan, b""), b"ver set 5 0"], 0,
              b"HostName    : HUB\r\nEnd.\r\n", env={b"MV": b"ROOT\\"},
              files=[("ROOT/MHS/MAIL/PUBLIC/NETDIR.TAB", host(name=b"HUB"))],
              untracked={"LM.NEW", "HUB.MHS"})
    return checks, skipped
