"""Floppy disk images for drives A: and B: of the DOSBox session."""

FLOPPY_CLUSTERS = 354  # of 1,024 bytes on a 360 KB floppy


def floppy(free):
    """A FAT12 360 KB floppy image with this many clusters free; the others belong
    to the file FILLER. (DOSBox 0.74 mishandles a new file on a disk with no free
    cluster at all: it takes a first write into no cluster.)"""
    boot = bytearray(512)
    boot[0:3] = b"\xeb\x3c\x90"
    boot[3:11] = b"MSDOS5.0"
    fields = [(11, 2, 512), (13, 1, 2), (14, 2, 1), (16, 1, 2), (17, 2, 112), (19, 2, 720),
              (21, 1, 0xFD), (22, 2, 2), (24, 2, 9), (26, 2, 2), (38, 1, 0x29)]
    for offset, size, value in fields:
        boot[offset:offset + size] = value.to_bytes(size, "little")
    boot[43:62] = b"NO NAME    FAT12   "
    boot[510:512] = b"\x55\xaa"
    used = FLOPPY_CLUSTERS - free
    chain = [c + 1 for c in range(2, 2 + used)]   # clusters 2 .. used+1, each naming the next
    if chain:
        chain[-1] = 0xFFF
    entries = [0xFFD, 0xFFF] + chain + [0] * free
    fat = bytearray()
    for a, b in zip(entries[0::2], entries[1::2]):
        fat += bytes([a & 0xFF, a >> 8 | (b & 0xF) << 4, b >> 4])
    fat = bytes(fat).ljust(2 * 512, b"\0")
    root = bytearray(7 * 512)
    if used:
        root[0:11] = b"FILLER     "
        root[11] = 0x20
        root[26:28] = (2).to_bytes(2, "little")
        root[28:32] = (used * 1024).to_bytes(4, "little")
    return bytes(boot + fat + fat + root).ljust(720 * 512, b"\0")
