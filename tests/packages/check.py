#!/usr/bin/env python3
"""Checks one release package as a user gets it, then runs the end-to-end
cases on the programs unpacked from it.

  check.py deb|freedos|win32 --version V --packages DIR --built DIR [--probe FILE]

The package is unpacked as its users unpack it (dpkg-deb -x; unzip), its
layout and text files are checked, its programs must be the built files byte
for byte (LINEPICK's stamp breaks on any change), and then the platform's case
runner runs the cases on the unpacked programs: the POSIX runner, DOSBox or
Wine's 32-bit loader. The unstamped LINEPICK that some cases need is not in
any package and comes from the build (--built).
"""
import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
E2E_CASES = sorted(glob.glob(os.path.join(TESTS, "e2e", "*.cases")))
WINE_CASES = sorted(glob.glob(os.path.join(TESTS, "wine", "*.cases")))
TOOLS = ("tabscan", "linepick")
DEB_NAME = "tabscan-linepick"
FREEDOS_NAME = "TABPICK"
# Tags lintian may give this package without failing it (none: it is clean).
LINTIAN_ACCEPTED = set()


class Problems(list):
    def check(self, ok, text):
        if not ok:
            self.append(text)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_crlf(problems, name, data):
    """A DOS text file: every line ends with CR LF, none is left without."""
    problems.check(data.endswith(b"\r\n"), f"{name}: does not end with CR LF")
    problems.check(b"\n" not in data.replace(b"\r\n", b""), f"{name}: a line end without CR")
    problems.check(b"\x1b" not in data and b"\b" not in data, f"{name}: holds escape or overstrike sequences")


def check_manual(problems, name, data, tool):
    """A manual rendered as plain text: its name section and no roff left in it."""
    problems.check(re.search(rb"^NAME\r\n +" + tool.encode() + rb" - ", data, re.M) is not None,
                   f"{name}: no NAME section for {tool}")
    problems.check(re.search(rb"^\.[A-Z]{1,2}\b", data, re.M) is None, f"{name}: roff requests left in it")


def unzip(package, into, problems):
    """Unpacks package with unzip, as a user does; returns the zip's members."""
    with zipfile.ZipFile(package) as z:
        members = z.infolist()
        problems.check(z.testzip() is None, f"{package}: a member fails its CRC")
    if not shutil.which("unzip"):
        sys.exit("unzip is needed to unpack the package (Debian package unzip)")
    subprocess.run(["unzip", "-q", package, "-d", into], check=True)
    return members


def check_built(problems, unpacked, built):
    problems.check(read(unpacked) == read(built), f"{os.path.basename(unpacked)} is not the built program as it is")


def run_cases(command):
    print("$ " + " ".join(command), flush=True)
    return subprocess.run(command).returncode == 0


def check_deb(opts, work, problems):
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.strip()
    package = os.path.join(opts.packages, f"{DEB_NAME}_{opts.version}_{arch}.deb")
    fields = subprocess.run(["dpkg-deb", "--field", package], check=True, stdout=subprocess.PIPE,
                            text=True).stdout
    field = dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", fields, re.M))
    problems.check(field.get("Package") == DEB_NAME, f"Package: {field.get('Package')}")
    problems.check(field.get("Version") == opts.version, f"Version: {field.get('Version')}")
    problems.check(field.get("Architecture") == arch, f"Architecture: {field.get('Architecture')}")
    for name in ("Maintainer", "Section", "Priority", "Description", "Installed-Size"):
        problems.check(field.get(name), f"no {name} field")
    # Dependencies: none beyond the C library the host programs are linked with.
    for name in ("Pre-Depends", "Recommends", "Suggests"):
        problems.check(name not in field, f"a {name} field: {field.get(name)}")
    depends = [d.split()[0] for d in field.get("Depends", "").split(",") if d.strip()]
    problems.check(set(depends) <= {"libc6"}, f"Depends on more than the C library: {depends}")

    listing = subprocess.run(["dpkg-deb", "--contents", package], check=True, stdout=subprocess.PIPE,
                             text=True).stdout
    files = {}
    for line in listing.splitlines():
        mode, owner, _, _, _, path = line.split(None, 5)
        files[path.lstrip(".")] = (mode, owner)
    doc = f"/usr/share/doc/{DEB_NAME}/"
    expected = {"/usr/bin/tabscan": "-rwxr-xr-x", "/usr/bin/linepick": "-rwxr-xr-x",
                "/usr/share/man/man1/tabscan.1.gz": "-rw-r--r--",
                "/usr/share/man/man1/linepick.1.gz": "-rw-r--r--",
                doc + "README.md": "-rw-r--r--", doc + "copyright": "-rw-r--r--",
                doc + "changelog.gz": "-rw-r--r--"}
    regular = {p for p, (mode, _) in files.items() if not mode.startswith("d")}
    problems.check(regular == set(expected), f"files {sorted(regular)}, expected {sorted(expected)}")
    for path, mode in expected.items():
        if path in files:
            problems.check(files[path][0] == mode, f"{path}: mode {files[path][0]}, expected {mode}")
    problems.check(all(owner == "root/root" for _, owner in files.values()), "a file not owned by root")

    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True)
    for tool in TOOLS:
        check_built(problems, os.path.join(root, "usr", "bin", tool), os.path.join(opts.built, tool))

    if shutil.which("lintian"):
        out = subprocess.run(["lintian", "--no-cfg", "--display-info", package], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True).stdout
        tags = {m.group(1) for m in re.finditer(r"^[EWIPX]: \S+: (\S+)", out, re.M)}
        problems.check(tags <= LINTIAN_ACCEPTED, "lintian: " + out.strip())
    else:
        print("lintian is not installed: the package is not linted")

    if problems:
        return False
    usr_bin = os.path.join(root, "usr", "bin")
    runner = os.path.join(TESTS, "e2e", "run_posix.py")
    return all([
        run_cases([sys.executable, runner, "--program", "tabscan=" + os.path.join(usr_bin, "tabscan")]
                  + [c for c in E2E_CASES if os.path.basename(c).startswith("tabscan")]),
        run_cases([sys.executable, runner, "--program", "linepick=" + os.path.join(usr_bin, "linepick"),
                   "--unstamped", "linepick=" + os.path.join(opts.built, "linepick_unstamped")]
                  + [c for c in E2E_CASES if os.path.basename(c).startswith("linepick")])])


def is_8_3(part):
    return re.fullmatch(r"[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?", part) is not None


def check_freedos(opts, work, problems):
    package = os.path.join(opts.packages, "freedos", FREEDOS_NAME.lower() + ".ZIP")
    problems.check(re.fullmatch(r"[a-z0-9_]{1,8}\.ZIP", os.path.basename(package)) is not None,
                   f"{package}: not a FreeDOS package name")
    root = os.path.join(work, "root")
    members = unzip(package, root, problems)
    doc = f"DOC/{FREEDOS_NAME}/"
    texts = [f"APPINFO/{FREEDOS_NAME}.LSM", doc + "README.TXT", doc + "COPYING.TXT", doc + "TABSCAN.TXT",
             doc + "LINEPICK.TXT", doc + "ERRLEVEL.BAT"]
    expected = set(texts) | {"BIN/TABSCAN.COM", "BIN/LINEPICK.COM"}
    names = {m.filename for m in members if not m.is_dir()}
    problems.check(names == expected, f"files {sorted(names)}, expected {sorted(expected)}")
    for m in members:
        problems.check(all(is_8_3(p) for p in m.filename.rstrip("/").split("/")), f"{m.filename}: not 8.3")
        problems.check(m.compress_type == (zipfile.ZIP_STORED if m.is_dir() else zipfile.ZIP_DEFLATED),
                       f"{m.filename}: compression method {m.compress_type}, FreeDOS takes Deflate")
    if problems:
        return False

    def text(name):
        return read(os.path.join(root, *name.split("/")))
    for name in texts:
        check_crlf(problems, name, text(name))
    for tool in TOOLS:
        check_manual(problems, tool.upper() + ".TXT", text(doc + tool.upper() + ".TXT"), tool)
        check_built(problems, os.path.join(root, "BIN", tool.upper() + ".COM"),
                    os.path.join(opts.built, tool.upper() + ".COM"))
    lsm = text(f"APPINFO/{FREEDOS_NAME}.LSM").decode("ascii").split("\r\n")
    problems.check(lsm[0] == "Begin3" and lsm[-2:] == ["End", ""], "LSM: not between Begin3 and End")
    entry = dict(re.findall(r"^([A-Za-z-]+): +(.*)$", "\n".join(lsm), re.M))
    problems.check(entry.get("Version") == opts.version, f"LSM Version: {entry.get('Version')}")
    for name in ("Title", "Entered-date", "Description", "Author", "Maintained-by", "Platforms",
                 "Copying-policy"):
        problems.check(entry.get(name), f"LSM: no {name}")
    problems.check(re.fullmatch(r"\d{4}-\d\d-\d\d", entry.get("Entered-date", "")) is not None,
                   "LSM: Entered-date is not YYYY-MM-DD")
    if problems:
        return False
    runner = os.path.join(TESTS, "dosbox", "run.py")
    command = [sys.executable, runner,
               "--program", "tabscan=" + os.path.join(root, "BIN", "TABSCAN.COM"),
               "--program", "linepick=" + os.path.join(root, "BIN", "LINEPICK.COM"),
               "--unstamped", "linepick=" + os.path.join(opts.built, "LINEPICK_UNSTAMPED.COM")]
    if opts.probe:
        command += ["--probe", opts.probe]
    return run_cases(command + E2E_CASES)


def pe_header(data):
    """(machine, subsystem) of a PE program file."""
    at = struct.unpack_from("<I", data, 0x3C)[0]
    if data[:2] != b"MZ" or data[at:at + 4] != b"PE\0\0":
        return None, None
    machine = struct.unpack_from("<H", data, at + 4)[0]
    subsystem = struct.unpack_from("<H", data, at + 24 + 68)[0]
    return machine, subsystem


def check_win32(opts, work, problems):
    stem = f"{DEB_NAME}-{opts.version}-win32"
    package = os.path.join(opts.packages, stem + ".zip")
    root = os.path.join(work, "root")
    members = unzip(package, root, problems)
    folder = stem + "/"
    texts = [folder + n for n in ("README.txt", "COPYING.txt", "tabscan.txt", "linepick.txt", "ERRLEVEL.BAT")]
    expected = set(texts) | {folder + "tabscan.exe", folder + "linepick.exe"}
    names = {m.filename for m in members if not m.is_dir()}
    problems.check(names == expected, f"files {sorted(names)}, expected {sorted(expected)}")
    if problems:
        return False
    base = os.path.join(root, stem)
    for name in texts:
        check_crlf(problems, name, read(os.path.join(root, name)))
    for tool in TOOLS:
        check_manual(problems, tool + ".txt", read(os.path.join(base, tool + ".txt")), tool)
        exe = os.path.join(base, tool + ".exe")
        machine, subsystem = pe_header(read(exe))
        problems.check(machine == 0x14C, f"{tool}.exe: machine {machine}, not i386")
        problems.check(subsystem == 3, f"{tool}.exe: subsystem {subsystem}, not the console")
        check_built(problems, exe, os.path.join(opts.built, tool + ".exe"))
    if problems:
        return False
    runner = os.path.join(TESTS, "wine", "run.py")
    return run_cases([sys.executable, runner, "--wine32",
                      "--program", "tabscan=" + os.path.join(base, "tabscan.exe"),
                      "--program", "linepick=" + os.path.join(base, "linepick.exe"),
                      "--unstamped", "linepick=" + os.path.join(opts.built, "linepick_unstamped.exe")]
                     + E2E_CASES + WINE_CASES)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=("deb", "freedos", "win32"))
    ap.add_argument("--version", required=True)
    ap.add_argument("--packages", required=True, help="the directory the packages are in")
    ap.add_argument("--built", required=True, help="the build's program directory")
    ap.add_argument("--probe", help="freedos: the DOS probe program for the runner")
    opts = ap.parse_args()
    work = tempfile.mkdtemp(prefix="package-check-")
    try:
        problems = Problems()
        ran = {"deb": check_deb, "freedos": check_freedos, "win32": check_win32}[opts.kind](opts, work, problems)
        for p in problems:
            print("FAIL " + p)
        return 0 if ran and not problems else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
