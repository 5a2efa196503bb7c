"""The command table: "command.idx" (13-byte records, record n = the block
of amplifier type n in "command.dat") and "command.dat" (21-byte records:
item key, command code, data number; columns 12-13 the reply length and
15-19 the tail a whole request adds, both for the tests only). A row whose
tail is "=" and eight characters carries those characters in columns 11-18
instead: the rest of a data field that a window sends as the table gives it
(columns 9-18); such a row is answered with 5 characters.
"""
import sys

import gen

TYPES = [1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15]
IDX_RECORDS = 15


def _types(sel, n):
    if sel == "all":
        return set(TYPES)
    out = set()
    for item in sel.split(","):
        lo, _, hi = item.partition("-")
        out.update(range(int(lo), int(hi or lo) + 1))
    bad = out - set(TYPES)
    if bad:
        sys.exit(f"command.txt:{n}: unknown types {sorted(bad)}")
    return out


def _rows():
    rows = []
    for n, line in gen.rows("command.txt"):
        f = line.split(None, 6)
        if len(f) < 6:
            sys.exit(f"command.txt:{n}: expected key cmd dn len tail types")
        key, cmd, dn, length, tail, types = f[:6]
        literal = tail.startswith("=")
        if len(key) != 4 or len(cmd) != 2 or len(dn) != 2 or (len(tail) > 5 and not literal):
            sys.exit(f"command.txt:{n}: field widths")
        if literal and (len(tail) != 9 or int(length) != 5):
            sys.exit(f"command.txt:{n}: '=' and eight characters, reply length 5")
        if int(length) not in (5, 9, 13, 17, 21):
            sys.exit(f"command.txt:{n}: reply length {length}")
        rows.append((key, cmd, dn, int(length), tail, _types(types, n)))
    return rows


def _blocks():
    """Records of each type, in file order, and the (first, last) of each."""
    rows = _rows()
    records, bounds = [], {}
    for t in TYPES:
        mine = [r for r in rows if t in r[5]]
        groups = []
        for r in mine:
            if r[0][:2] not in groups:
                groups.append(r[0][:2])
        # Rows of one group together, groups in order of first appearance.
        ordered = [r for g in groups for r in mine if r[0][:2] == g]
        first = len(records) + 1
        for key, cmd, dn, length, tail, _ in ordered:
            if tail.startswith("="):
                rec = f"{key} {cmd} {dn}{tail[1:]} "
            else:
                rec = f"{key} {cmd} {dn} {length:2d} {tail:<5}"
            assert len(rec) == 19
            records.append(rec)
        bounds[t] = (first, len(records))
    return records, bounds


def command_dat():
    return _blocks()[0]


def command_idx():
    _, bounds = _blocks()
    out = []
    for t in range(1, IDX_RECORDS + 1):
        # A type without rows has an empty block (first past last).
        first, last = bounds.get(t, (1, 0))
        out.append(f"{first:5d} {last:5d}")
    return out


GENERATED = {
    "command.dat": command_dat,
    "command.idx": command_idx,
}


def macsts_dat():
    # 1 would report a closed port with its own message.
    return ["0"]


GENERATED["macsts.dat"] = macsts_dat
