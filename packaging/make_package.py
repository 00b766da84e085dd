#!/usr/bin/env python3
"""Makes one release package of TABSCAN and LINEPICK from built programs.

  make_package.py deb     --version V --maintainer M --site URL --install-tree DIR --out DIR
  make_package.py freedos --version V --maintainer M --site URL --bin DIR --out DIR
  make_package.py win32   --version V --maintainer M --site URL --bin DIR --out DIR

deb: the host build installed under /usr (cmake --install), with the man pages
compressed, README, copyright, changelog and the examples the man pages use in
/usr/share/doc/<package>/ and the control data, built with dpkg-deb. freedos:
a zip in the layout FreeDOS's package tools install (APPINFO, BIN, DOC,
SOURCE), 8.3 names, Deflate. win32: a zip of the 32-bit Windows programs with
a sample to try them on. The two zips carry, instead of the man pages, the
text manuals made from them for their system (man/text_manual.py) and the
README of docs/ here, all text as CR LF.

The programs go in byte for byte: LINEPICK carries an integrity stamp that any
change breaks. Files are dated SOURCE_DATE_EPOCH when it is set, so that the
same sources give the same packages.
"""
import argparse
import calendar
import gzip
import hashlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "man"))
import text_manual  # noqa: E402  (man/text_manual.py)
TOOLS = ("tabscan", "linepick")

DEB_NAME = "tabscan-linepick"
DEB_SECTION = "utils"
SUMMARY = "MHS directory report and case-blind list search for DOS networks"
DESCRIPTION = """\
TABSCAN reads the directory file NETDIR.TAB of the MHS mail system and writes
a report of every host and user, and the user list LM.NEW for LiteMail.
LINEPICK prints the lines of a text list, such as a telephone list, that
contain a name, ignoring letter case, together with the list's headings.
Both keep the DOS conventions of the networks they come from: DOS text files,
settings in environment variables (MV and LINEPICK) and exit statuses for
batch files."""

# The FreeDOS package name: at most eight characters of a-z, 0-9 and _; its
# file is <name>.zip, in small letters as FreeDOS repositories list them.
FREEDOS_NAME = "tabpick"
# The text documents of the zips: at most this wide, as a DOS screen is.
TEXT_COLUMNS = 80
# Directories of the source tree that the source zip leaves out when the tree
# is not a git checkout: build output and benchmark data.
NOT_SOURCES = {".git", "build", "data", "__pycache__"}
# Tracked, but not the project's source: the FreeDOS boot diskette the DOS tests
# boot, a program of its own under its own licence (tests/freedos/README.md).
NOT_SHIPPED = {"tests/freedos/BOOT144.IMG"}


def release_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    return time.gmtime(int(epoch)) if epoch else time.gmtime()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def crlf(text):
    """text (bytes) with every line end as CR LF."""
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def manual(tool, system, version):
    """The text manual of tool for system, made from its man page."""
    return text_manual.text_manual(os.path.join(TOP, "man", tool + ".1"), system, version)


def text_document(file, system, version):
    """docs/<file> for system ("dos" or "windows") as CR LF text: the lines
    between a "#dos" or "#windows" line and the next "#end" belong to that
    system alone, @VERSION@ is the version. No line may be wider than a DOS
    screen."""
    lines, keep = [], True
    for number, line in enumerate(read(os.path.join(HERE, "docs", file)).decode("ascii").splitlines(), 1):
        if line in ("#dos", "#windows"):
            keep = line == "#" + system
        elif line == "#end":
            keep = True
        elif keep:
            line = line.replace("@VERSION@", version)
            if len(line) > TEXT_COLUMNS:
                sys.exit(f"docs/{file}:{number}: wider than {TEXT_COLUMNS} columns")
            lines.append(line)
    return crlf("\n".join(lines).encode() + b"\n")


def license_text():
    return crlf(read(os.path.join(TOP, "LICENSE")))


def sample_netdir():
    """The example NETDIR.TAB of examples/netdir.txt, as make_netdir.py writes it."""
    work = tempfile.mkdtemp(prefix="netdir-")
    try:
        subprocess.run([sys.executable, os.path.join(TOP, "examples", "make_netdir.py"), work], check=True,
                       stdout=subprocess.DEVNULL)
        return read(os.path.join(work, "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def source_files():
    """The files of the source tree, relative to it, sorted: those git tracks
    in a checkout, else every file outside the build and data directories."""
    if os.path.isdir(os.path.join(TOP, ".git")) and shutil.which("git"):
        listed = subprocess.run(["git", "-C", TOP, "ls-files", "-z"], check=True,
                                stdout=subprocess.PIPE).stdout.decode().split("\0")
        return sorted(f for f in listed
                      if f and f not in NOT_SHIPPED and os.path.isfile(os.path.join(TOP, f)))
    found = []
    for dirpath, dirnames, filenames in os.walk(TOP):
        dirnames[:] = [d for d in dirnames if d not in NOT_SOURCES]
        found += [os.path.relpath(os.path.join(dirpath, f), TOP) for f in filenames]
    return sorted(f for f in found if f.replace(os.sep, "/") not in NOT_SHIPPED)


def sources_zip(version, when):
    """The source tree as a zip in a folder tabscan-linepick-<version>, with
    its long names: FreeDOS packages carry their sources so."""
    folder = f"{DEB_NAME}-{version}/"
    entries = [(folder + f.replace(os.sep, "/"), read(os.path.join(TOP, f))) for f in source_files()]
    return zip_bytes(entries, when)


def zip_bytes(entries, when):
    """A zip of (name, bytes) in the given order (a name ending in "/" is a
    folder), dated when, with MS-DOS as its system and no extra fields."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=tuple(when[:6]))
            info.create_system = 0
            # Folders stored with their directory attribute, files deflated
            # with the archive attribute.
            folder = name.endswith("/")
            info.compress_type = zipfile.ZIP_STORED if folder else zipfile.ZIP_DEFLATED
            info.external_attr = 0x10 if folder else 0x20
            z.writestr(info, data, compresslevel=9)
    return out.getvalue()


def write_zip(path, entries, when):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "wb") as f:
        f.write(zip_bytes(entries, when))
    os.replace(path + ".tmp", path)


def program(bin_dir, file):
    path = os.path.join(bin_dir, file)
    if not os.path.isfile(path):
        sys.exit(f"{path} is missing: build the programs first")
    return read(path)


def make_freedos(opts):
    when = release_time()
    name = FREEDOS_NAME.upper()
    doc = f"DOC/{name}/"
    source = f"SOURCE/{name}/"
    lsm = f"""Begin3
Title:          {FREEDOS_NAME}
Version:        {opts.version}
Entered-date:   {time.strftime('%Y-%m-%d', when)}
Description:    {SUMMARY}
Summary:        TABSCAN reports on the MHS directory file NETDIR.TAB; LINEPICK looks up names in a telephone list.
Keywords:       mhs, mail, netdir, phone list, search
Author:         the TABSCAN and LINEPICK authors
Maintained-by:  {opts.maintainer}
Primary-site:   {opts.site}
Original-site:  {opts.site}
Platforms:      DOS (2.0 or later, 80386 or later)
Copying-policy: MIT License
End
""".encode()
    entries = [("APPINFO/", b""), (f"APPINFO/{name}.LSM", crlf(lsm)), ("BIN/", b"")]
    entries += [(f"BIN/{t.upper()}.COM", program(opts.bin, t.upper() + ".COM")) for t in TOOLS]
    entries += [("DOC/", b""), (doc, b""),
                (doc + "README.TXT", text_document("README.TXT", "dos", opts.version)),
                (doc + "LICENSE.TXT", license_text())]
    entries += [(doc + t.upper() + ".TXT", manual(t, "dos", opts.version)) for t in TOOLS]
    entries.append((doc + "ERRLEVEL.BAT", crlf(read(os.path.join(TOP, "examples", "ERRLEVEL.BAT")))))
    entries += [("SOURCE/", b""), (source, b""), (source + "SOURCES.ZIP", sources_zip(opts.version, when))]
    # One package name in one case: a zip of an earlier build named in
    # another case (tabpick.ZIP) would stand beside it on this system.
    zip_name = FREEDOS_NAME + ".zip"
    for other in os.listdir(opts.out):
        if other.lower() == zip_name and other != zip_name:
            os.remove(os.path.join(opts.out, other))
    write_zip(os.path.join(opts.out, zip_name), entries, when)


def make_win32(opts):
    stem = f"{DEB_NAME}-{opts.version}-win32"
    folder = stem + "/"
    sample = folder + "sample/"
    entries = [(folder, b"")]
    entries += [(folder + t + ".exe", program(opts.bin, t + ".exe")) for t in TOOLS]
    entries += [(folder + "README.txt", text_document("README.TXT", "windows", opts.version)),
                (folder + "LICENSE.TXT", license_text())]
    entries += [(folder + t + ".txt", manual(t, "windows", opts.version)) for t in TOOLS]
    entries.append((folder + "ERRLEVEL.BAT", crlf(read(os.path.join(HERE, "windows", "ERRLEVEL.BAT")))))
    entries += [(sample, b""), (sample + "PHONE.TXT", read(os.path.join(TOP, "examples", "PHONE.TXT")))]
    entries += [(sample + d, b"") for d in ("MHS/", "MHS/MAIL/", "MHS/MAIL/PUBLIC/")]
    entries.append((sample + "MHS/MAIL/PUBLIC/NETDIR.TAB", sample_netdir()))
    write_zip(os.path.join(opts.out, stem + ".zip"), entries, release_time())


def gzip_file(src, dst, when):
    """src compressed as gzip -9n does: no name and the given time in the header."""
    with open(dst, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw,
                           mtime=calendar.timegm(when)) as z:
            z.write(read(src))


def debian_changelog(opts, when):
    """The changelog of this native package: one entry for this version."""
    date = time.strftime("%a, %d %b %Y %H:%M:%S +0000", when)
    return (f"{DEB_NAME} ({opts.version}) unstable; urgency=medium\n\n"
            f"  * Release {opts.version} of TABSCAN and LINEPICK.\n\n"
            f" -- {opts.maintainer}  {date}\n").encode()


def make_deb(opts):
    when = release_time()
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.strip()
    stage = tempfile.mkdtemp(prefix="deb-", dir=opts.out)
    try:
        root = os.path.join(stage, "root")
        subprocess.run([opts.cmake, "--install", opts.install_tree, "--prefix", os.path.join(root, "usr")],
                       check=True, stdout=subprocess.DEVNULL)
        doc = os.path.join(root, "usr", "share", "doc", DEB_NAME)
        os.makedirs(doc)
        shutil.copyfile(os.path.join(TOP, "README.md"), os.path.join(doc, "README.md"))
        shutil.copyfile(os.path.join(HERE, "copyright"), os.path.join(doc, "copyright"))
        # The examples of the man pages: MV=<examples>/ tabscan, LINEPICK=<examples>/PHONE.TXT.
        examples = os.path.join(doc, "examples")
        os.makedirs(os.path.join(examples, "MHS", "MAIL", "PUBLIC"))
        shutil.copyfile(os.path.join(TOP, "examples", "PHONE.TXT"), os.path.join(examples, "PHONE.TXT"))
        with open(os.path.join(examples, "MHS", "MAIL", "PUBLIC", "NETDIR.TAB"), "wb") as f:
            f.write(sample_netdir())
        changelog = os.path.join(stage, "changelog")
        with open(changelog, "wb") as f:
            f.write(debian_changelog(opts, when))
        gzip_file(changelog, os.path.join(doc, "changelog.gz"), when)
        man1 = os.path.join(root, "usr", "share", "man", "man1")
        for page in sorted(os.listdir(man1)):
            if page.endswith(".1"):
                gzip_file(os.path.join(man1, page), os.path.join(man1, page + ".gz"), when)
                os.remove(os.path.join(man1, page))

        # Modes as Debian wants them, whatever the umask of the build; times
        # fixed for a reproducible package.
        stamp = calendar.timegm(when)
        sums, size = [], 0
        for dirpath, dirnames, filenames in os.walk(root):
            os.chmod(dirpath, 0o755)
            os.utime(dirpath, (stamp, stamp))
            for f in sorted(filenames):
                path = os.path.join(dirpath, f)
                executable = os.path.dirname(path) == os.path.join(root, "usr", "bin")
                os.chmod(path, 0o755 if executable else 0o644)
                os.utime(path, (stamp, stamp))
                data = read(path)
                size += len(data)
                sums.append(f"{hashlib.md5(data).hexdigest()}  {os.path.relpath(path, root)}\n")
        control_dir = os.path.join(root, "DEBIAN")
        os.makedirs(control_dir)
        depends = shlib_depends(root)
        control = [f"Package: {DEB_NAME}", f"Version: {opts.version}", f"Architecture: {arch}",
                   f"Maintainer: {opts.maintainer}", f"Installed-Size: {(size + 1023) // 1024}"]
        if depends:
            control.append(f"Depends: {depends}")
        control += [f"Section: {DEB_SECTION}", "Priority: optional", f"Homepage: {opts.site}",
                    f"Description: {SUMMARY}"]
        control += [" " + line if line else " ." for line in DESCRIPTION.splitlines()]
        with open(os.path.join(control_dir, "control"), "w") as f:
            f.write("\n".join(control) + "\n")
        with open(os.path.join(control_dir, "md5sums"), "w") as f:
            f.write("".join(sorted(sums, key=lambda s: s[34:])))
        for f in ("control", "md5sums"):
            os.chmod(os.path.join(control_dir, f), 0o644)
        os.chmod(control_dir, 0o755)
        out = os.path.join(opts.out, f"{DEB_NAME}_{opts.version}_{arch}.deb")
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", root, out + ".tmp"],
                       check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH=str(stamp)))
        os.replace(out + ".tmp", out)
    finally:
        shutil.rmtree(stage, ignore_errors=True)


def shlib_depends(root):
    """The shared-library dependencies of the programs as dpkg-shlibdeps
    gives them (the C library), empty where it finds none."""
    shlibdeps = shutil.which("dpkg-shlibdeps")
    if not shlibdeps:
        sys.exit("dpkg-shlibdeps is needed (Debian package dpkg-dev)")
    programs = [os.path.join(root, "usr", "bin", t) for t in TOOLS]
    work = tempfile.mkdtemp(prefix="shlibdeps-")
    try:
        # dpkg-shlibdeps wants a source package's debian/control to stand in.
        os.makedirs(os.path.join(work, "debian"))
        with open(os.path.join(work, "debian", "control"), "w") as f:
            f.write(f"Source: {DEB_NAME}\n\nPackage: {DEB_NAME}\nArchitecture: any\n")
        result = subprocess.run([shlibdeps, "-O"] + programs, cwd=work, check=True,
                                stdout=subprocess.PIPE, text=True).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for line in result.splitlines():
        if line.startswith("shlibs:Depends="):
            return line.split("=", 1)[1].strip()
    return ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=("deb", "freedos", "win32"))
    ap.add_argument("--version", required=True)
    ap.add_argument("--maintainer", required=True, help="Name <address>")
    ap.add_argument("--site", required=True, help="the project's home page")
    ap.add_argument("--install-tree", help="deb: the host build tree to install")
    ap.add_argument("--cmake", default="cmake", help="deb: the cmake program that installs it")
    ap.add_argument("--bin", help="freedos, win32: the directory of the built programs")
    ap.add_argument("--out", required=True, help="the directory the package goes into")
    opts = ap.parse_args()
    os.makedirs(opts.out, exist_ok=True)
    {"deb": make_deb, "freedos": make_freedos, "win32": make_win32}[opts.kind](opts)
    return 0


if __name__ == "__main__":
    sys.exit(main())
