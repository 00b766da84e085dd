#!/usr/bin/env python3
"""Writes the example MHS directory file: ROOT/MHS/MAIL/PUBLIC/NETDIR.TAB.

Usage: make_netdir.py ROOT [DESCRIPTION]
The description defaults to netdir.txt beside this script; its format is
explained at its head. Then run TABSCAN with MV set to ROOT and a trailing
separator, in the directory that is to receive the report files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import records  # noqa: E402

# Characters each text may hold, one less than its room: a longer text would run
# on into the next field.
HOST_TEXTS = {"desc": 42, "group": 8, "serial": 16, "hub": 8, "modem": 8}
HOST_NUMBERS = ("smf", "passthru", "type", "port", "speed")
HOST_NAME, USER_NAME, LOCAL_FULL, REMOTE_FULL, REMOTE_HOST = 18, 8, 117, 24, 92


def text(value, longest, what, where):
    data = value.encode("latin-1")
    if len(data) > longest:
        raise SystemExit(f"{where}: {what} holds at most {longest} characters")
    return data


def parse(path):
    out, host = [], None
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            where = f"{path}:{number}"
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if line[0] in " \t":
                if host is None:
                    raise SystemExit(f"{where}: a host field outside a host")
                key, _, value = stripped.partition(" ")
                value = value.strip()
                if key in HOST_TEXTS:
                    host[key] = text(value, HOST_TEXTS[key], key, where)
                elif key in HOST_NUMBERS:
                    host[key] = int(value)
                else:
                    raise SystemExit(f"{where}: unknown host field {key!r}")
                continue
            if host is not None:
                out.append(records.host(**host))
                host = None
            kind, _, rest = stripped.partition(" ")
            parts = [p.strip() for p in rest.split("|")]
            if kind == "host" and len(parts) == 1:
                host = {"name": text(parts[0], HOST_NAME, "a host name", where)}
            elif kind == "local" and len(parts) == 2:
                out.append(records.local(text(parts[0], USER_NAME, "a user name", where),
                                         text(parts[1], LOCAL_FULL, "a full name", where)))
            elif kind == "remote" and len(parts) == 3:
                out.append(records.remote(text(parts[0], USER_NAME, "a user name", where),
                                          text(parts[1], REMOTE_FULL, "a full name", where),
                                          text(parts[2], REMOTE_HOST, "a host name", where)))
            else:
                raise SystemExit(f"{where}: expected host NAME, local USER | FULL NAME "
                                 f"or remote USER | FULL NAME | HOST")
    if host is not None:
        out.append(records.host(**host))
    return out


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    root = sys.argv[1]
    description = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "netdir.txt")
    data = b"".join(parse(description))
    directory = os.path.join(root, "MHS", "MAIL", "PUBLIC")
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "NETDIR.TAB"), "wb") as f:
        f.write(data)
    print(f"{os.path.join(directory, 'NETDIR.TAB')}: {len(data) // records.RECORD_SIZE} records")


if __name__ == "__main__":
    main()
