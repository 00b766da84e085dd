"""Models of what TABSCAN and LINEPICK write, read off the record layout and the
list rules, for checking the real programs on inputs too large for a case file.
"""

RECORD_SIZE = 128
PIECE_MAX = 249


def _text(record, offset):
    return record[offset:].split(b"\0")[0]


def _dos_written(text):
    return text.replace(b"\n", b"\r\n")


def report_file_name(host_name):
    """The host report file's name: unsafe characters of the name become "_"."""
    safe = bytes(ord("_") if c in b"/\\:" or c < 32 or c == 127 else c for c in host_name)
    return safe + b".MHS"


def tabscan(tab):
    """(console, report file name, report, LM.NEW) of a successful run over tab."""
    records = [tab[i:i + RECORD_SIZE] for i in range(0, len(tab) - RECORD_SIZE + 1, RECORD_SIZE)]
    host = b"Unknown"
    if records and records[0][0] == 0:
        host = _text(records[0], 2)
    name = report_file_name(host)
    console, report, users = [], [], []
    kinds = {0: b"Allows Dial Out", 1: b"Just Dial In", 2: b"Non-Routing"}
    for r in records:
        if r[0] == 0:
            host_name = _text(r, 2)
            console.append(b"HostName    : %s\n" % host_name)
            report.append(b"HostName   : %s\n" % host_name)
            report.append(b"HostDesc   : %s\n" % _text(r, 21))
            report.append(b"WorkGroup  : %s\n" % _text(r, 118))
            report.append(b"HostSerial : %s\n" % _text(r, 100))
            report.append(b"SMF Version: %d\n" % int.from_bytes(r[117:118], "little", signed=True))
            report.append(b"PrimaryHub : %s\n" % _text(r, 89))
            report.append(b"PassThruHub: %s\n" % (b"Yes" if r[127] == 0 else b"No"))
            report.append(b"Host Type  : %s\n" % kinds.get(r[88], b"Unknown"))
            report.append(b"Modem Type : %s\n" % _text(r, 64))
            report.append(b"Modem Port : %d\n" % int.from_bytes(r[73:75], "little", signed=True))
            report.append(b"Modem Speed: %d\n" % int.from_bytes(r[98:100], "little"))
            host = host_name
        elif r[0] in (2, 8):
            user, full = _text(r, 1), _text(r, 10)
            if r[0] == 2:
                report.append(b"Local  UserName: %-8s  Full: %-25s\n" % (user, full))
            else:
                report.append(b"Remote UserName: %-8s  Full: %-25s  Host: %s\n" % (user, full, _text(r, 35)))
            if not full.startswith(b"-"):
                users.append(b"%s, %s: %s@%s\n" % (user, full, user, host))
    console.append(b"End.\n")
    return (_dos_written(b"".join(console)), name, _dos_written(b"".join(report)),
            _dos_written(b"".join(users)))


def dos_text(raw):
    """The characters a DOS text stream reads from raw."""
    end = raw.find(b"\x1a")
    if end >= 0:
        raw = raw[:end]
    return raw.replace(b"\r\n", b"\n")


def _contains(line, text):
    def match(l, t):
        signed = l - 256 if l > 127 else l
        return l == t or (signed > 96 and l - t == 32)
    for p in range(len(line) - len(text) + 1):
        if all(match(line[p + i], text[i]) for i in range(len(text))):
            return True
    return False


def linepick(search, raw):
    """What LINEPICK prints for an upper-cased search text over the list bytes raw."""
    out = [b"\n"]
    text = dos_text(raw)
    start = 0
    while start < len(text):
        end = text.find(b"\n", start, start + PIECE_MAX)
        end = start + PIECE_MAX if end < 0 else end + 1
        piece = text[start:end].split(b"\0")[0]
        start = end
        if piece.startswith(b":") or (len(search) <= len(piece) and _contains(piece, search)):
            out.append(piece)
    return _dos_written(b"".join(out))
