#!/usr/bin/env python3
"""The start-up of the DOS programs on a processor older than the 80386, which
neither DOSBox nor qemu has: a small model of the 8086 runs each .COM file from
its first byte and gives FLAGS as an 8086 or 80186 does (bits 12-15 always
set) and as an 80286 in real mode does (always clear). The start-up must
then write "This program needs an 80386 or later" to standard error and end
with status 255, using only the 8086 instructions the model knows; anything
else stops the model with the instruction's address. An 80386 (bits 12-14
can be set, bit 15 is clear) must go on to the 32-bit code instead.

Usage: old_cpu.py PROGRAM.COM...
"""
import sys

MESSAGE = b"This program needs an 80386 or later\r\n"
# FLAGS as pushf shows them, from the value popf last loaded.
PROCESSORS = {
    "8086": lambda flags: flags | 0xF002,
    "80286": lambda flags: flags & 0x0FFF | 0x0002,
    "80386": lambda flags: flags & 0x7FFF | 0x0002,
}
ZF, SF, CF = 0x40, 0x80, 0x01
AX, CX, DX, BX = 0, 1, 2, 3


class Stop(Exception):
    pass


class Model:
    def __init__(self, image, processor):
        self.mem = bytearray(0x10000)
        self.mem[0x100:0x100 + len(image)] = image
        self.regs = [0] * 8          # AX CX DX BX SP BP SI DI
        self.regs[4] = 0xFFFE
        self.sregs = [0] * 4         # ES CS SS DS: one segment, as for a .COM
        self.flags = 0x0002
        self.show = PROCESSORS[processor]
        self.ip = 0x100
        self.written = {}            # handle -> bytes
        self.status = None
        self.steps = 0

    def byte(self):
        value = self.mem[self.ip]
        self.ip = (self.ip + 1) & 0xFFFF
        return value

    def word(self):
        return self.byte() | self.byte() << 8

    def push(self, value):
        self.regs[4] = (self.regs[4] - 2) & 0xFFFF
        self.mem[self.regs[4]:self.regs[4] + 2] = value.to_bytes(2, "little")

    def pop(self):
        value = int.from_bytes(self.mem[self.regs[4]:self.regs[4] + 2], "little")
        self.regs[4] = (self.regs[4] + 2) & 0xFFFF
        return value

    def set_logic(self, value, bits=16):
        self.flags &= ~(ZF | SF | CF)
        self.flags |= ZF if value == 0 else 0
        self.flags |= SF if value >> (bits - 1) & 1 else 0

    def set_compare(self, a, b, bits=16):
        self.set_logic((a - b) & ((1 << bits) - 1), bits)
        self.flags |= CF if a < b else 0

    def reg8(self, n):
        return self.regs[n & 3] >> (8 * (n >> 2)) & 0xFF

    def set_reg8(self, n, value):
        shift = 8 * (n >> 2)
        self.regs[n & 3] = self.regs[n & 3] & ~(0xFF << shift) | value << shift

    def modrm_registers(self, at):
        modrm = self.byte()
        if modrm >> 6 != 3:
            raise Stop(f"a memory operand the model does not know at {at:04X}h")
        return modrm >> 3 & 7, modrm & 7

    def interrupt(self, number, at):
        ah = self.regs[AX] >> 8
        if number != 0x21 or ah not in (0x40, 0x4C):
            raise Stop(f"INT {number:02X}h function {ah:02X}h at {at:04X}h, which the model does not know")
        if ah == 0x40:
            dx, cx = self.regs[DX], self.regs[CX]
            self.written[self.regs[BX]] = self.written.get(self.regs[BX], b"") + bytes(self.mem[dx:dx + cx])
            self.regs[AX] = cx
            self.flags &= ~CF
        else:
            self.status = self.regs[AX] & 0xFF

    def step(self):
        at = self.ip
        op = self.byte()
        if op == 0x9C:
            self.push(self.show(self.flags))
        elif op == 0x9D:
            self.flags = self.pop()
        elif 0x50 <= op <= 0x57:
            self.push(self.regs[op - 0x50])
        elif 0x58 <= op <= 0x5F:
            self.regs[op - 0x58] = self.pop()
        elif op == 0x89:
            src, dst = self.modrm_registers(at)
            self.regs[dst] = self.regs[src]
        elif op == 0x88:
            src, dst = self.modrm_registers(at)
            self.set_reg8(dst, self.reg8(src))
        elif op == 0x8C:
            sreg, dst = self.modrm_registers(at)
            self.regs[dst] = self.sregs[sreg & 3]
        elif op == 0x8E:
            sreg, src = self.modrm_registers(at)
            self.sregs[sreg & 3] = self.regs[src]
        elif op in (0x25, 0x0D, 0xA9, 0x3D):
            imm = self.word()
            if op == 0x3D:
                self.set_compare(self.regs[AX], imm)
                return
            value = self.regs[AX] & imm if op != 0x0D else self.regs[AX] | imm
            self.set_logic(value)
            if op != 0xA9:
                self.regs[AX] = value
        elif 0xB8 <= op <= 0xBF:
            self.regs[op - 0xB8] = self.word()
        elif 0xB0 <= op <= 0xB7:
            self.set_reg8(op - 0xB0, self.byte())
        elif op in (0x74, 0x75, 0xEB):
            rel = self.byte()
            taken = op == 0xEB or bool(self.flags & ZF) == (op == 0x74)
            if taken:
                self.ip = (self.ip + rel - (0x100 if rel & 0x80 else 0)) & 0xFFFF
        elif op in (0xE8, 0xE9):
            rel = self.word()
            if op == 0xE8:
                self.push(self.ip)
            self.ip = (self.ip + rel) & 0xFFFF
        elif op == 0xC3:
            self.ip = self.pop()
        elif op == 0x2E and self.mem[self.ip] == 0x80 and self.mem[self.ip + 1] == 0x3E:
            self.ip += 2
            address = self.word()
            self.set_compare(self.mem[address], self.byte(), 8)
        elif op == 0xCD:
            self.interrupt(self.byte(), at)
        elif op in (0xFA, 0xFB, 0xFC):
            pass
        else:
            raise Stop(f"byte {op:02X}h at {at:04X}h, not an 8086 instruction the model knows")


def run(image, processor):
    """(status, what was written to each handle, where the model stopped)."""
    model = Model(image, processor)
    try:
        while model.status is None and model.steps < 10000:
            model.steps += 1
            model.step()
    except Stop as stop:
        return None, model.written, str(stop)
    return model.status, model.written, None


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    failures = 0
    for path in sys.argv[1:]:
        image = open(path, "rb").read()
        for processor in PROCESSORS:
            status, written, stopped = run(image, processor)
            if processor == "80386":
                # The model knows no 32-bit instruction: an 80386 must leave it there,
                # past the test, having written nothing.
                ok = status is None and not written and "66h" in (stopped or "")
                problem = f"status {status}, written {written}, stopped: {stopped}"
            else:
                ok = status == 255 and written == {2: MESSAGE}
                problem = f"status {status}, written {written}" + (f", stopped: {stopped}" if stopped else "")
            print(("ok   " if ok else "FAIL ") + f"{path} on an {processor}" + ("" if ok else ": " + problem))
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
