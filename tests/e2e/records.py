"""NETDIR.TAB record builders for test fixtures and the example tree.

Each builder returns exactly one 128-byte record. A text that fills its room
is stored without a zero byte, so it runs on into the next field as it does
in a real directory file; bytes beyond offset 127 are cut off.
"""

RECORD_SIZE = 128


def record(rtype, *fields):
    """A record of this type, zero except for the (offset, bytes) fields."""
    r = bytearray(RECORD_SIZE)
    r[0] = rtype
    for offset, data in fields:
        data = bytes(data)[: RECORD_SIZE - offset]
        r[offset:offset + len(data)] = data
    return bytes(r)


def _text(offset, room, value):
    value = bytes(value)
    return (offset, value + b"\0" if len(value) < room else value)


def _int(offset, value, size, signed):
    return (offset, int(value).to_bytes(size, "little", signed=signed))


def host(name=b"", desc=b"", modem=b"", port=0, type=0, hub=b"", speed=0,
         serial=b"", smf=0, group=b"", passthru=0):
    return record(0, _text(2, 19, name), _text(21, 43, desc), _text(64, 9, modem),
                  _int(73, port, 2, port < 0), _int(88, type, 1, False),
                  _text(89, 9, hub), _int(98, speed, 2, False), _text(100, 17, serial),
                  _int(117, smf, 1, smf < 0), _text(118, 9, group),
                  _int(127, passthru, 1, False))


def local(user, full):
    return record(2, _text(1, 9, user), _text(10, 118, full))


def remote(user, full, host_name):
    return record(8, _text(1, 9, user), _text(10, 25, full), _text(35, 93, host_name))


def crlf(*lines):
    """Lines joined as a DOS text file: CR LF behind each."""
    return b"".join(bytes(line) + b"\r\n" for line in lines)
