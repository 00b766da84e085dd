"""A PC with the FreeDOS kernel under qemu-system-i386, for the DOS tests.

It boots a copy of BOOT144.IMG (the FreeDOS kernel and its shell FreeCOM, see
README.md) whose CONFIG.SYS and AUTOEXEC.BAT are the test's own. Hard disks
are images with one FAT partition, filled and read with mtools. FreeDOS cannot
switch the machine off, so the batch files tell the host where they are by
writing to COM1, which qemu writes into a host file; the host stops qemu
itself. TCG emulates the processor: with KVM the boot takes many times longer.
"""
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BOOT_FLOPPY = os.path.join(HERE, "BOOT144.IMG")
HEADS, SECTORS = 16, 63   # the geometry qemu gives a small IDE disk
# The shell's environment must hold the largest variables of the cases.
CONFIG_SYS = b"FILES=30\r\nBUFFERS=40\r\nSHELL=A:\\COMMAND.COM A:\\ /E:4096 /P\r\n"
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")


def need_tools():
    """Stops the test when a program it needs is missing, naming its package."""
    for program, package in (("qemu-system-i386", "qemu-system-x86"), ("mcopy", "mtools"),
                             ("mkfs.fat", "dosfstools")):
        if shutil.which(program) is None and not os.path.exists("/usr/sbin/" + program):
            raise SystemExit(f"{program} not found: install the {package} package")


def mtools(*args):
    subprocess.run(list(args), check=True, env=MTOOLS_ENV, stdout=subprocess.DEVNULL)


def chs(lba):
    cylinder, rest = divmod(lba, HEADS * SECTORS)
    head, sector = divmod(rest, SECTORS)
    cylinder = min(cylinder, 1023)
    return bytes([head, (sector + 1) | (cylinder >> 8) << 6, cylinder & 0xFF])


class Disk:
    """A hard-disk image of whole cylinders with one primary FAT partition."""

    def __init__(self, path, cylinders, fat, start=SECTORS, cluster_sectors=None):
        self.path = path
        total = cylinders * HEADS * SECTORS
        count = total - start
        with open(path, "wb") as f:
            f.truncate(total * 512)
            kind = 0x06 if fat == 16 else 0x01
            entry = b"\x80" + chs(start) + bytes([kind]) + chs(total - 1) + struct.pack("<II", start, count)
            f.write(bytes(446) + entry + bytes(48) + b"\x55\xaa")
        mkfs = shutil.which("mkfs.fat") or "/usr/sbin/mkfs.fat"
        command = [mkfs, "-F", str(fat), "--offset", str(start), "-h", str(start),
                   "-g", f"{HEADS}/{SECTORS}"]
        if cluster_sectors:
            command += ["-s", str(cluster_sectors)]
        mtools(*command, path, str(count // 2))
        self.image = f"{path}@@{start * 512}"

    def copy_in(self, host_dir):
        """Everything in host_dir into the root, as it is named there."""
        names = sorted(os.listdir(host_dir))
        if names:
            mtools("mcopy", "-s", "-Q", "-i", self.image, *[os.path.join(host_dir, n) for n in names], "::/")

    def read_only(self, dos_path):
        """The FAT read-only attribute on a file, which DOS honours."""
        mtools("mattrib", "-i", self.image, "+r", "::/" + dos_path.replace("\\", "/"))

    def copy_out(self, host_dir):
        """The whole disk into host_dir (new), with the names DOS gave."""
        os.makedirs(host_dir)
        mtools("mcopy", "-s", "-n", "-Q", "-i", self.image, "::/*", host_dir)

    def free_bytes(self):
        out = subprocess.run(["mdir", "-i", self.image, "::/"], capture_output=True, env=MTOOLS_ENV,
                             check=True).stdout.decode("latin-1")
        return int(re.search(r"([\d ]+) bytes free", out).group(1).replace(" ", ""))

    def fill(self, leave):
        """A file FILLER that leaves this many bytes free."""
        filler = self.path + ".filler"
        with open(filler, "wb") as f:
            f.truncate(self.free_bytes() - leave)
        mtools("mcopy", "-i", self.image, filler, "::/FILLER")
        os.remove(filler)


def boot_floppy(path, autoexec):
    """A copy of the boot floppy with the test's CONFIG.SYS and AUTOEXEC.BAT."""
    shutil.copyfile(BOOT_FLOPPY, path)
    os.chmod(path, 0o644)
    write_file(path, "CONFIG.SYS", CONFIG_SYS)
    write_file(path, "AUTOEXEC.BAT", autoexec)


def write_file(image, dos_name, content):
    host = image + "." + dos_name
    with open(host, "wb") as f:
        f.write(content)
    mtools("mcopy", "-o", "-i", image, host, "::/" + dos_name)
    os.remove(host)


class Machine:
    """One boot: qemu running with these drives, COM1 into a host file."""

    def __init__(self, scratch, floppies, disks):
        self.serial = os.path.join(scratch, "COM1.TXT")
        self.qmp_path = os.path.join(scratch, "qmp.sock")
        for path in (self.serial, self.qmp_path):
            if os.path.exists(path):
                os.remove(path)
        command = [shutil.which("qemu-system-i386") or "qemu-system-i386", "-display", "none",
                   "-m", "16", "-boot", "a", "-serial", "file:" + self.serial, "-parallel", "none",
                   "-qmp", f"unix:{self.qmp_path},server,nowait", "-nodefaults", "-vga", "std"]
        for index, path in enumerate(floppies):
            command += ["-drive", f"file={path},format=raw,if=floppy,index={index}"]
        for index, disk in enumerate(disks):
            command += ["-drive", f"file={disk.path},format=raw,if=ide,index={index}"]
        self.errors = open(os.path.join(scratch, "qemu.log"), "w+b")
        self.proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.errors,
                                     stderr=subprocess.STDOUT)
        self.qmp = None

    def com1(self):
        """What the machine has written to COM1 so far."""
        try:
            with open(self.serial, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def running(self):
        return self.proc.poll() is None

    def qemu_message(self):
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", "replace").strip()

    def command(self, name, **arguments):
        """A QMP command; its answer."""
        if self.qmp is None:
            sock = socket.socket(socket.AF_UNIX)
            sock.settimeout(10)
            sock.connect(self.qmp_path)
            self.qmp = sock.makefile("rwb")
            self.qmp.readline()
            self.command("qmp_capabilities")
        self.qmp.write(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        self.qmp.flush()
        while True:
            answer = json.loads(self.qmp.readline())
            if "return" in answer or "error" in answer:
                return answer

    def screen(self):
        """The text on the screen (80x25), for a report on a machine that is stuck."""
        try:
            dump = self.command("human-monitor-command", **{"command-line": "xp /2000hx 0xb8000"})["return"]
        except (OSError, ValueError, KeyError):
            return "(the screen could not be read)"
        cells = [int(word, 16) for line in dump.splitlines() for word in line.split(":")[1].split()]
        chars = bytes(cell & 0xFF for cell in cells).decode("cp437")
        rows = [chars[i:i + 80].rstrip() for i in range(0, len(chars), 80)]
        while rows and not rows[-1]:
            rows.pop()
        return "\n".join(rows)

    def wait(self, done, seconds):
        """Waits until done(COM1 text) holds, qemu ends or seconds pass; whether done held."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if done(self.com1()):
                return True
            if not self.running():
                return done(self.com1())
            time.sleep(0.02)
        return done(self.com1())

    def stop(self):
        if self.qmp is not None:
            self.qmp.close()
        if self.running():
            self.proc.kill()
        self.proc.wait()
        self.errors.close()


def main():
    """Makes a boot floppy and a drive C: with the given files, for a FreeDOS by hand."""
    import argparse
    ap = argparse.ArgumentParser(description=main.__doc__)
    ap.add_argument("dir", help="new directory for A.IMG and C.IMG")
    ap.add_argument("files", nargs="*", help="files for the root of drive C:")
    opts = ap.parse_args()
    need_tools()
    os.makedirs(opts.dir)
    drive = os.path.join(opts.dir, "C")
    os.makedirs(drive)
    for path in opts.files:
        shutil.copyfile(path, os.path.join(drive, os.path.basename(path).upper()))
    c = Disk(os.path.join(opts.dir, "C.IMG"), 130, 16, start=2048)
    c.copy_in(drive)
    shutil.rmtree(drive)
    boot_floppy(os.path.join(opts.dir, "A.IMG"), b"@echo off\r\nC:\r\n")
    print(f"qemu-system-i386 -m 16 -boot a -drive file={opts.dir}/A.IMG,format=raw,if=floppy "
          f"-drive file={opts.dir}/C.IMG,format=raw,if=ide")
    print(f"files out, with FreeDOS at its prompt or ended: mcopy -i {c.image} ::/NAME .")


if __name__ == "__main__":
    main()
