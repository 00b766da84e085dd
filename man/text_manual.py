#!/usr/bin/env python3
"""Makes the text manual of a tool for DOS or Windows users from its man page.

  text_manual.py PAGE SYSTEM VERSION [OUT]
  text_manual.py --check PAGE...

PAGE is man/<tool>.1, SYSTEM "dos" or "windows", VERSION the project's. groff
renders the page as plain ASCII (no overstrikes, no escape sequences) with the
register system set, so that the page keeps that system's text alone; the
title line names the tool and the version, the footer is left out, and every
line ends with CR LF. Writes OUT, or standard output. Fails when groff warns
or a line is wider than a DOS screen.

--check renders each page for every system and holds the renderings to each
other: each system's manual has the page's sections less those of the other
systems, and the page's exit statuses less those of the DOS start-up on
Windows. Ends with 77 (skipped) where groff is missing.
"""
import os
import re
import shutil
import subprocess
import sys

SYSTEMS = {"all": 0, "dos": 1, "windows": 2}
TEXT_COLUMNS = 80


def render(page, system, version):
    """The page for system ("all", "dos", "windows") as groff gives it in ASCII,
    lines ended by LF alone."""
    with open(page, encoding="ascii") as f:
        source = f.read().replace("@PROJECT_VERSION@", version)
    # -P-cbou: no bold or underline, neither by overstrike nor by escape sequence.
    run = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-ww", "-rsystem=%d" % SYSTEMS[system]],
                         input=source.encode("ascii"), capture_output=True, check=False)
    if run.returncode != 0 or run.stderr:
        sys.exit(f"{page}: groff for {system}: {run.stderr.decode(errors='replace').strip()}")
    return run.stdout.decode("ascii")


def text_manual(page, system, version):
    """The text manual (bytes, CR LF) of page for system "dos" or "windows"."""
    lines = [line.rstrip() for line in render(page, system, version).split("\n")]
    # groff's title line names the page and its section, "TABSCAN(1)", at both
    # ends; the manual's names the tool there and the version in the middle.
    tool = re.sub(r"\(\d*\)", "", lines[0].split()[0])
    middle = f"TABSCAN and LINEPICK {version}"
    gap = TEXT_COLUMNS - 2 - 2 * len(tool) - len(middle)
    title = tool + " " * (gap // 2) + middle + " " * (gap - gap // 2) + tool
    # The footer, the last line groff writes, names nothing the title does not.
    while lines and not lines[-1]:
        lines.pop()
    lines.pop()
    body = "\n".join(lines[1:]).strip("\n")
    body = re.sub(r"\n{3,}", "\n\n", body)
    text = title + "\n\n" + body + "\n"
    for number, line in enumerate(text.split("\n"), 1):
        if len(line) > TEXT_COLUMNS:
            sys.exit(f"{page} for {system}: line {number} wider than {TEXT_COLUMNS} columns: {line!r}")
    return text.replace("\n", "\r\n").encode("ascii")


# The sections that belong to one system, and the statuses only the DOS start-up gives.
SYSTEM_SECTIONS = {"dos": "MS-DOS", "windows": "WINDOWS", "all": "POSIX SYSTEMS"}
DOS_STATUSES = {"240", "246", "255"}


def sections(text):
    """The headings of a rendering, and the statuses tagged in its EXIT STATUS."""
    heads = re.findall(r"^([A-Z][A-Z -]*[A-Z])\r?$", text, re.M)
    status = re.search(r"^EXIT STATUS\r?\n(.*?)^[A-Z]", text, re.M | re.S)
    numbers = set(re.findall(r"^ {7}(\d+(?: \d+)*)(?: |\r?$)", status.group(1), re.M)) if status else set()
    return heads, {n for tag in numbers for n in tag.split()}


def check(pages):
    if shutil.which("groff") is None:
        print("groff is missing: the man pages are not rendered")
        sys.exit(77)
    failures = []
    for page in pages:
        heads, statuses = sections(render(page, "all", "0"))
        for system in ("dos", "windows"):
            text = text_manual(page, system, "0").decode("ascii")
            others = {h for s, h in SYSTEM_SECTIONS.items() if s != system}
            want_heads = [h for h in heads if h not in others]
            want_statuses = statuses - DOS_STATUSES if system == "windows" else statuses
            got_heads, got_statuses = sections(text)
            if got_heads != want_heads:
                failures.append(f"{page} for {system}: sections {got_heads}, not {want_heads}")
            if got_statuses != want_statuses:
                failures.append(f"{page} for {system}: statuses {sorted(got_statuses)}, not {sorted(want_statuses)}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--check":
        check(sys.argv[2:])
    if len(sys.argv) not in (4, 5) or sys.argv[2] not in ("dos", "windows"):
        sys.exit(__doc__)
    data = text_manual(sys.argv[1], sys.argv[2], sys.argv[3])
    if len(sys.argv) == 5:
        with open(sys.argv[4], "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)


if __name__ == "__main__":
    main()
