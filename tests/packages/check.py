#!/usr/bin/env python3
"""Checks one release package as a user gets it, then runs the end-to-end
cases on the programs unpacked from it.

  check.py deb|freedos|win32 --version V --maintainer M --site URL --packages DIR --built DIR
           [--probe FILE]

The package is unpacked as its users unpack it (dpkg-deb -x; unzip), its
layout and text files are checked, every part that names the version (file
name, control data or LSM, manuals, README, the programs' banners, the
Windows version resources) must name the one of the build, its programs must
be the built files byte for byte (LINEPICK's stamp breaks on any change), and
then the platform's case runner runs the cases on the unpacked programs: the
POSIX runner, DOSBox or Wine's 32-bit loader. The unstamped LINEPICK that
some cases need is not in any package and comes from the build (--built).
"""
import argparse
import glob
import gzip
import io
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
TOP = os.path.dirname(TESTS)
sys.path.insert(0, os.path.join(TOP, "man"))
import text_manual  # noqa: E402  (man/text_manual.py)
E2E_CASES = sorted(glob.glob(os.path.join(TESTS, "e2e", "*.cases")))
WINE_CASES = sorted(glob.glob(os.path.join(TESTS, "wine", "*.cases")))
TOOLS = ("tabscan", "linepick")
DEB_NAME = "tabscan-linepick"
FREEDOS_NAME = "TABPICK"
# The widest line of the zips' text documents: a DOS screen.
TEXT_COLUMNS = 80
# What the DOS and Windows documents must not carry over from the POSIX man
# pages: shell prompts, POSIX paths and tools, roff.
POSIX_TALK = re.compile(rb"^\s*\$ |POSIX|/usr/|/tmp/|strip\(1\)|\bcmake\b|\\f[BIRP]", re.M)
# What the Windows zip must not carry over from the DOS one: LINEPICK.COM and
# the statuses of the DOS start-up.
DOS_TALK = re.compile(rb"\.COM\b|\b(?:240|246|255)\b")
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


def check_plain_text(problems, name, data):
    """A text document of the zips: DOS text of ASCII, as wide as a DOS screen
    at most, with nothing of the POSIX manuals in it."""
    check_crlf(problems, name, data)
    problems.check(all(32 <= c < 127 or c in b"\r\n" for c in data), f"{name}: not plain ASCII text")
    wide = [n for n, line in enumerate(data.split(b"\r\n"), 1) if len(line) > TEXT_COLUMNS]
    problems.check(not wide, f"{name}: lines {wide} wider than {TEXT_COLUMNS} columns")
    talk = POSIX_TALK.search(data)
    problems.check(talk is None, f"{name}: POSIX text {talk and talk.group(0)!r}")


def check_manual(problems, name, data, tool, version, system):
    """A text manual: the project and version in its first line, its NAME
    section for tool, and the text of man/<tool>.1 for system, as the man page
    renders for it: the two never part."""
    made = text_manual.text_manual(os.path.join(TOP, "man", tool + ".1"), system, version)
    problems.check(data == made, f"{name}: not man/{tool}.1 as rendered for {system}")
    first = data.split(b"\r\n", 1)[0]
    problems.check(b" TABSCAN and LINEPICK " + version.encode() + b" " in first,
                   f"{name}: first line {first!r} does not name version {version}")
    problems.check(re.search(rb"^NAME\r\n +" + tool.upper().encode() + rb" - ", data, re.M) is not None,
                   f"{name}: no NAME section for {tool}")


def check_banner(problems, name, data, tool, version):
    """The program's banner, as its usage screen shows it, names the version."""
    problems.check(tool.upper().encode() + b" " + version.encode() + b"  " in data,
                   f"{name}: no banner of version {version}")


def check_license(problems, name, data):
    problems.check(data == read(os.path.join(TOP, "LICENSE")).replace(b"\n", b"\r\n"),
                   f"{name}: not LICENSE as CR LF text")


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


def debian_copyright(problems, data):
    """debian/copyright in the machine-readable format: every file under the
    Expat licence, its text the one of LICENSE."""
    text = data.decode("utf-8")
    paragraphs = [dict(re.findall(r"^([A-Za-z-]+):[ ]?(.*(?:\n[ ].*)*)", p, re.M)) for p in text.split("\n\n")]
    problems.check(paragraphs[0].get("Format", "").startswith(
        "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"), "copyright: no Format header")
    files = [p for p in paragraphs if "Files" in p]
    problems.check(len(files) == 1 and files[0]["Files"] == "*" and files[0].get("License") == "Expat"
                   and files[0].get("Copyright") == "2026 the TABSCAN and LINEPICK authors",
                   "copyright: not every file under Expat by the authors")
    licence = [p for p in paragraphs if "Files" not in p and p.get("License", "").startswith("Expat\n")]
    body = licence[0]["License"].split("\n", 1)[1] if licence else ""
    body = "\n".join("" if line == " ." else line[1:] for line in body.split("\n"))
    expected = read(os.path.join(TOP, "LICENSE")).decode().split("\n\n", 2)[2].strip()
    problems.check(body.strip() == expected, "copyright: the Expat licence text is not the one of LICENSE")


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
    problems.check(field.get("Maintainer") == opts.maintainer, f"Maintainer: {field.get('Maintainer')}")
    problems.check(field.get("Homepage") == opts.site, f"Homepage: {field.get('Homepage')}")
    for name in ("Section", "Priority", "Description", "Installed-Size"):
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
    examples = doc + "examples/"
    expected = {"/usr/bin/tabscan": "-rwxr-xr-x", "/usr/bin/linepick": "-rwxr-xr-x",
                "/usr/share/man/man1/tabscan.1.gz": "-rw-r--r--",
                "/usr/share/man/man1/linepick.1.gz": "-rw-r--r--",
                doc + "README.md": "-rw-r--r--", doc + "copyright": "-rw-r--r--",
                doc + "changelog.gz": "-rw-r--r--", examples + "PHONE.TXT": "-rw-r--r--",
                examples + "MHS/MAIL/PUBLIC/NETDIR.TAB": "-rw-r--r--"}
    regular = {p for p, (mode, _) in files.items() if not mode.startswith("d")}
    problems.check(regular == set(expected), f"files {sorted(regular)}, expected {sorted(expected)}")
    for path, mode in expected.items():
        if path in files:
            problems.check(files[path][0] == mode, f"{path}: mode {files[path][0]}, expected {mode}")
    problems.check(all(owner == "root/root" for _, owner in files.values()), "a file not owned by root")
    if problems:
        return False

    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True)
    usr_bin = os.path.join(root, "usr", "bin")
    for tool in TOOLS:
        check_built(problems, os.path.join(usr_bin, tool), os.path.join(opts.built, tool))
        check_banner(problems, tool, read(os.path.join(usr_bin, tool)), tool, opts.version)
        # The man page as written, with the version filled into its title line.
        page = gzip.decompress(read(os.path.join(root, "usr", "share", "man", "man1", tool + ".1.gz")))
        source = read(os.path.join(TOP, "man", tool + ".1"))
        problems.check(page == source.replace(b"@PROJECT_VERSION@", opts.version.encode()),
                       f"{tool}.1: not man/{tool}.1 with version {opts.version}")
        title = re.search(rb'^\.TH \S+ 1 \S+ "TABSCAN and LINEPICK ([^"]*)"', page, re.M)
        problems.check(title and title.group(1) == opts.version.encode(),
                       f"{tool}.1: .TH line without version {opts.version}")
    usr_doc = os.path.join(root, "usr", "share", "doc", DEB_NAME)
    changelog = gzip.decompress(read(os.path.join(usr_doc, "changelog.gz"))).decode()
    problems.check(changelog.startswith(f"{DEB_NAME} ({opts.version}) "),
                   f"changelog: first entry not for version {opts.version}")
    debian_copyright(problems, read(os.path.join(usr_doc, "copyright")))
    problems.check(read(os.path.join(usr_doc, "examples", "PHONE.TXT")) ==
                   read(os.path.join(TOP, "examples", "PHONE.TXT")), "examples/PHONE.TXT differs")

    if shutil.which("lintian"):
        out = subprocess.run(["lintian", "--no-cfg", "--display-info", "--pedantic", package],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
        tags = {m.group(1) for m in re.finditer(r"^[EWIPX]: \S+: (\S+)", out, re.M)}
        problems.check(tags <= LINTIAN_ACCEPTED, "lintian: " + out.strip())
    else:
        print("lintian is not installed: the package is not linted")

    if problems:
        return False
    runner = os.path.join(TESTS, "e2e", "run_posix.py")
    examples_dir = os.path.join(usr_doc, "examples")
    return all([
        run_examples(problems, usr_bin, examples_dir, work),
        run_cases([sys.executable, runner, "--program", "tabscan=" + os.path.join(usr_bin, "tabscan")]
                  + [c for c in E2E_CASES if os.path.basename(c).startswith("tabscan")]),
        run_cases([sys.executable, runner, "--program", "linepick=" + os.path.join(usr_bin, "linepick"),
                   "--unstamped", "linepick=" + os.path.join(opts.built, "linepick_unstamped")]
                  + [c for c in E2E_CASES if os.path.basename(c).startswith("linepick")])])


# LM.NEW as tabscan(1) shows it for the example tree.
EXAMPLE_LM_NEW = b"""ANN, Ann Kraus: ANN@HUB
CAROL, Carol Ann-Smith: CAROL@HUB
BOB, Bob Kelverton: BOB@HUB
DAVE, Dave Lund: DAVE@FAR
EVE, Eve Ortiz: EVE@FAR
"""


def run_examples(problems, usr_bin, examples, work):
    """The EXAMPLES of the man pages on the package's own examples: TABSCAN
    on its MHS tree, LINEPICK on its telephone list, each as the page shows."""
    report = os.path.join(work, "report")
    os.makedirs(report)
    tabscan = subprocess.run([os.path.join(usr_bin, "tabscan")], cwd=report, stdout=subprocess.PIPE,
                             env=dict(os.environ, MV=examples + "/"))
    problems.check(tabscan.returncode == 0 and tabscan.stdout == b"HostName    : HUB\r\nHostName    : FAR\r\nEnd.\r\n",
                   f"tabscan on the examples: status {tabscan.returncode}, {tabscan.stdout!r}")
    problems.check(sorted(os.listdir(report)) == ["HUB.MHS", "LM.NEW"], f"tabscan wrote {os.listdir(report)}")
    lm_new = read(os.path.join(report, "LM.NEW")) if os.path.exists(os.path.join(report, "LM.NEW")) else b""
    problems.check(lm_new == EXAMPLE_LM_NEW.replace(b"\n", b"\r\n"), f"LM.NEW of the examples: {lm_new!r}")
    linepick = subprocess.run([os.path.join(usr_bin, "linepick"), "kraus"], stdout=subprocess.PIPE,
                              env=dict(os.environ, LINEPICK=os.path.join(examples, "PHONE.TXT")))
    problems.check(linepick.returncode == 0 and b"Ann Kraus" in linepick.stdout,
                   f"linepick on the examples: status {linepick.returncode}, {linepick.stdout!r}")
    return not problems


def is_8_3(part):
    return re.fullmatch(r"[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?", part) is not None


def check_freedos(opts, work, problems):
    package = os.path.join(opts.packages, "freedos", FREEDOS_NAME.lower() + ".zip")
    problems.check(os.listdir(os.path.dirname(package)) == [os.path.basename(package)],
                   f"freedos/ holds {os.listdir(os.path.dirname(package))}, not the one package")
    root = os.path.join(work, "root")
    members = unzip(package, root, problems)
    doc = f"DOC/{FREEDOS_NAME}/"
    lsm_name = f"APPINFO/{FREEDOS_NAME}.LSM"
    manuals = [doc + t.upper() + ".TXT" for t in TOOLS]
    documents = [doc + "README.TXT"] + manuals
    texts = [lsm_name, doc + "LICENSE.TXT", doc + "ERRLEVEL.BAT"] + documents
    sources = f"SOURCE/{FREEDOS_NAME}/SOURCES.ZIP"
    expected = set(texts) | {"BIN/TABSCAN.COM", "BIN/LINEPICK.COM", sources}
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
    for name in documents:
        check_plain_text(problems, name, text(name))
    check_license(problems, "LICENSE.TXT", text(doc + "LICENSE.TXT"))
    readme_first = text(doc + "README.TXT").split(b"\r\n", 1)[0]
    problems.check(readme_first == b"TABSCAN and LINEPICK " + opts.version.encode(),
                   f"README.TXT: first line {readme_first!r}")
    for tool, manual in zip(TOOLS, manuals):
        check_manual(problems, manual, text(manual), tool, opts.version, "dos")
        program = os.path.join(root, "BIN", tool.upper() + ".COM")
        check_built(problems, program, os.path.join(opts.built, tool.upper() + ".COM"))
        check_banner(problems, tool.upper() + ".COM", read(program), tool, opts.version)
    lsm = text(lsm_name).decode("ascii").split("\r\n")
    problems.check(lsm[0] == "Begin3" and lsm[-2:] == ["End", ""], "LSM: not between Begin3 and End")
    entry = dict(re.findall(r"^([A-Za-z-]+): +(.*)$", "\n".join(lsm), re.M))
    problems.check(entry.get("Version") == opts.version, f"LSM Version: {entry.get('Version')}")
    problems.check(entry.get("Maintained-by") == opts.maintainer, f"LSM Maintained-by: {entry.get('Maintained-by')}")
    problems.check(entry.get("Primary-site") == opts.site, f"LSM Primary-site: {entry.get('Primary-site')}")
    problems.check(entry.get("Copying-policy") == "MIT License", f"LSM Copying-policy: {entry.get('Copying-policy')}")
    for name in ("Title", "Entered-date", "Description", "Author", "Platforms"):
        problems.check(entry.get(name), f"LSM: no {name}")
    problems.check(re.fullmatch(r"\d{4}-\d\d-\d\d", entry.get("Entered-date", "")) is not None,
                   "LSM: Entered-date is not YYYY-MM-DD")
    check_sources(problems, text(sources), opts.version)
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


def check_sources(problems, data, version):
    """The source zip: the tree of this version in one folder, the files the
    build starts from as they stand here."""
    folder = f"{DEB_NAME}-{version}/"
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        names = z.namelist()
        problems.check(all(n.startswith(folder) for n in names), f"SOURCES.ZIP: a file outside {folder}")
        for name in ("CMakeLists.txt", "CMakePresets.json", "LICENSE", "README.md"):
            inside = folder + name
            problems.check(inside in names and z.read(inside) == read(os.path.join(TOP, name)),
                           f"SOURCES.ZIP: {name} missing or not as in the tree")
        problems.check(not any("/build/" in n or "/.git/" in n for n in names),
                       "SOURCES.ZIP: build output or git data in it")
        problems.check(any(n.endswith(".cpp") for n in names), "SOURCES.ZIP: no C++ sources")


def pe_imports(data):
    """The DLL names a PE program file imports, in upper case."""
    at = struct.unpack_from("<I", data, 0x3C)[0]
    sections = struct.unpack_from("<H", data, at + 6)[0]
    optional = at + 24
    optional_size = struct.unpack_from("<H", data, at + 20)[0]
    directories = optional + (96 if struct.unpack_from("<H", data, optional)[0] == 0x10B else 112)
    import_rva = struct.unpack_from("<I", data, directories + 8)[0]
    table = []
    for i in range(sections):
        s = optional + optional_size + 40 * i
        size, rva, raw_size, raw = struct.unpack_from("<IIII", data, s + 8)
        table.append((rva, max(size, raw_size), raw))

    def offset(rva):
        return next(raw + rva - start for start, size, raw in table if start <= rva < start + size)
    names = []
    if import_rva:
        entry = offset(import_rva)
        while data[entry:entry + 20] != bytes(20):
            name = offset(struct.unpack_from("<I", data, entry + 12)[0])
            names.append(data[name:data.index(b"\0", name)].decode("ascii").upper())
            entry += 20
    return names


def version_resource(data):
    """(file version, product version) of a PE program's version resource:
    the four numbers of its fixed part as text (1.0.0.0), None when absent."""
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        return None
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", data, fixed + 8)

    def numbers(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls)


def resource_string(data, key):
    """The value of a StringFileInfo string of a version resource."""
    found = re.search(re.escape(key.encode("utf-16-le")) + rb"\0\0(?:\0\0)?((?:[^\0].|\0[^\0])*)\0\0", data,
                      re.S)
    return found.group(1).decode("utf-16-le") if found else None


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
    documents = [folder + n for n in ("README.txt", "tabscan.txt", "linepick.txt")]
    texts = documents + [folder + "LICENSE.TXT", folder + "ERRLEVEL.BAT", folder + "sample/PHONE.TXT"]
    netdir = folder + "sample/MHS/MAIL/PUBLIC/NETDIR.TAB"
    expected = set(texts) | {folder + "tabscan.exe", folder + "linepick.exe", netdir}
    names = {m.filename for m in members if not m.is_dir()}
    problems.check(names == expected, f"files {sorted(names)}, expected {sorted(expected)}")
    if problems:
        return False
    base = os.path.join(root, stem)
    for name in texts:
        check_crlf(problems, name, read(os.path.join(root, name)))
    for name in documents + [folder + "ERRLEVEL.BAT"]:
        data = read(os.path.join(root, name))
        if name in documents:
            check_plain_text(problems, name, data)
        talk = DOS_TALK.search(data)
        problems.check(talk is None, f"{name}: DOS text {talk and talk.group(0)!r}")
    check_license(problems, "LICENSE.TXT", read(os.path.join(base, "LICENSE.TXT")))
    readme_first = read(os.path.join(base, "README.txt")).split(b"\r\n", 1)[0]
    problems.check(readme_first == b"TABSCAN and LINEPICK " + opts.version.encode(),
                   f"README.txt: first line {readme_first!r}")
    problems.check(read(os.path.join(base, "sample", "PHONE.TXT")) == read(os.path.join(TOP, "examples", "PHONE.TXT")),
                   "sample/PHONE.TXT is not the example list")
    problems.check(len(read(os.path.join(root, netdir))) % 128 == 0, "sample NETDIR.TAB: not whole records")
    numbers = ".".join((opts.version.split(".") + ["0"] * 4)[:4])
    for tool in TOOLS:
        check_manual(problems, tool + ".txt", read(os.path.join(base, tool + ".txt")), tool, opts.version, "windows")
        exe = os.path.join(base, tool + ".exe")
        data = read(exe)
        machine, subsystem = pe_header(data)
        problems.check(machine == 0x14C, f"{tool}.exe: machine {machine}, not i386")
        problems.check(subsystem == 3, f"{tool}.exe: subsystem {subsystem}, not the console")
        problems.check(pe_imports(data) == ["KERNEL32.DLL"], f"{tool}.exe: imports {pe_imports(data)}")
        check_built(problems, exe, os.path.join(opts.built, tool + ".exe"))
        check_banner(problems, tool + ".exe", data, tool, opts.version)
        problems.check(version_resource(data) == (numbers, numbers),
                       f"{tool}.exe: version resource {version_resource(data)}, expected {numbers}")
        for key, value in (("FileVersion", opts.version), ("ProductVersion", opts.version),
                           ("OriginalFilename", tool + ".exe")):
            problems.check(resource_string(data, key) == value,
                           f"{tool}.exe: {key} {resource_string(data, key)!r}, expected {value!r}")
    if problems:
        return False
    if not try_sample(problems, root, stem):
        return False
    runner = os.path.join(TESTS, "wine", "run.py")
    return run_cases([sys.executable, runner, "--wine32",
                      "--program", "tabscan=" + os.path.join(base, "tabscan.exe"),
                      "--program", "linepick=" + os.path.join(base, "linepick.exe"),
                      "--unstamped", "linepick=" + os.path.join(opts.built, "linepick_unstamped.exe")]
                     + E2E_CASES + WINE_CASES)


# What README.txt's "Trying them" shows: ERRLEVEL.BAT in the sample folder
# with MV and LINEPICK set, then TABSCAN without MV.
SAMPLE_BATCH = b"""@echo off
cd /d C:\\%s\\sample
set MV=.\\
set LINEPICK=PHONE.TXT
call ..\\ERRLEVEL kraus >..\\TRIED.TXT
set MV=
call ..\\ERRLEVEL >>..\\TRIED.TXT
"""
SAMPLE_OUTPUT = b"""HostName    : HUB
HostName    : FAR
End.
TABSCAN wrote the host report and LM.NEW.

:Name              Department        Room  Phone
:----------------  ----------------  ----  -----
Ann Kraus          Accounts          12    x4410
Gus Krausz         Warehouse         B2    x4440
:Outside lines: dial 9 first.  Help desk: x4412
LINEPICK searched the list (or reported that it cannot open it).
Error: Environment variable MV is not defined.
You must set this first.
TABSCAN failed: MV is not set, NETDIR.TAB cannot be read or is corrupted,
or LM.NEW cannot be written.
"""


def try_sample(problems, root, stem):
    """Runs the sample of the Windows zip as README.txt shows it, under
    Wine's 32-bit loader in a fresh prefix, with the unzipped folder on C:."""
    sys.path.insert(0, os.path.join(TESTS, "wine"))
    import run as wine_run  # noqa: E402
    wine = wine_run.find_program("/usr/lib/wine/wine", "/usr/lib/i386-linux-gnu/wine/wine")
    wineserver = wine_run.find_program("/usr/lib/wine/wineserver32", "wineserver")
    if not wine or not wineserver:
        problems.append("wine32 and wineserver are needed (Debian package wine32:i386)")
        return False
    scratch = os.path.join(root, "..", "wine")
    prefix = os.path.join(scratch, "prefix")
    os.makedirs(os.path.join(scratch, "tmp"))
    shutil.copytree(os.path.join(root, stem), os.path.join(prefix, "drive_c", stem))
    with open(os.path.join(prefix, "drive_c", "TRY.BAT"), "wb") as f:
        f.write((SAMPLE_BATCH % stem.encode()).replace(b"\n", b"\r\n"))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": scratch, "WINEPREFIX": prefix,
           "TMPDIR": os.path.join(scratch, "tmp"), "WINEARCH": "win32",
           "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C"}
    error = wine_run.run_wine(wine, wineserver, env, "C:\\TRY.BAT", 300, os.path.join(scratch, "wine.log"))
    problems.check(error is None, f"the sample under Wine: {error}")
    folder = os.path.join(prefix, "drive_c", stem)
    tried = os.path.join(folder, "TRIED.TXT")
    output = read(tried) if os.path.exists(tried) else b""
    problems.check(output == SAMPLE_OUTPUT.replace(b"\n", b"\r\n"), f"the sample under Wine printed {output!r}")
    made = sorted(os.listdir(os.path.join(folder, "sample")))
    problems.check(made == ["HUB.MHS", "LM.NEW", "MHS", "PHONE.TXT"], f"the sample folder holds {made}")
    print(f"sample of {stem} tried under Wine: {'ok' if not problems else 'failed'}")
    return not problems


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=("deb", "freedos", "win32"))
    ap.add_argument("--version", required=True)
    ap.add_argument("--maintainer", required=True, help="the maintainer the packages must name")
    ap.add_argument("--site", required=True, help="the home page the packages must name")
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
