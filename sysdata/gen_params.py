"""Parameter definition files, parameter group tables and signal bit positions.

  prm[d|i]TTVF.dat  71-byte records, record p+1 = parameter p: kind or
                    number (6), name (29), unit (15), range (13), initial
                    value (6), CR LF. One file per record of "paramet.idx"
                    ("d": the amplifier's own parameters; "i": the unit
                    station's on the multi-axis types 12 and 13).
  paragain.dat, paratun.dat, paramana.dat, paramsim.dat
                    one line per entry: label (6), blank, the parameter
                    number of types 10/12/15 at column 8, of types 11/13 at
                    column 15, of type 14 at column 22 (3 characters each,
                    right-aligned), then the parameter's key as a comment.
  bitpos.dat        23-byte records, record n = type n: seven 3-character
                    bit numbers, left-aligned, CR LF.
"""
import sys

import gen

FAMILIES = ("A", "B", "C")
FAMILY_OF_TYPE = {10: "A", 12: "A", 15: "A", 11: "B", 13: "B", 14: "C"}
RECORDS = 64          # parameters 0 .. 63 of the newer types
OLD_RECORDS = 48      # parameters 0 .. 47 of types 1 to 8
CLASS_LETTERS = (1, 2, 3, 8)  # types whose numbers carry class and mode letters


def fail(msg):
    sys.exit("gen_params: " + msg)


def catalogue():
    """key -> (numbers by family, name, unit, range, initial)."""
    out = {}
    for n, line in gen.rows("params.txt"):
        f = [x.strip() for x in line.split("|")]
        if len(f) != 8:
            fail(f"params.txt:{n}: expected 8 fields")
        key, a, b, c, name, unit, rng, init = f
        nums = {}
        for fam, v in zip(FAMILIES, (a, b, c)):
            if v != "-":
                nums[fam] = int(v)
        unit = "" if unit == "-" else unit
        if len(name) > 29 or len(unit) > 15 or len(rng) > 13 or len(init) > 6:
            fail(f"params.txt:{n}: a field is too wide")
        if "-" not in rng[1:]:
            fail(f"params.txt:{n}: range without '-'")
        if key in out:
            fail(f"params.txt:{n}: key {key} given twice")
        out[key] = (nums, name, unit, rng, init)
    for fam in FAMILIES:
        seen = {}
        for key, (nums, *_rest) in out.items():
            p = nums.get(fam)
            if p is None:
                continue
            if p in seen:
                fail(f"family {fam}: parameter {p} is both {seen[p]} and {key}")
            if p >= RECORDS:
                fail(f"family {fam}: parameter {p} beyond {RECORDS - 1}")
            seen[p] = key
    return out


def record(no, name, unit, rng, init):
    rec = f"{no:<6}{name:<29}{unit:<15}{rng:<13}{init:<6}"
    if len(rec) != 69:
        fail(f"record of {name} is {len(rec)} bytes")
    return rec


def reserved(no):
    return record(no, "Reserved", "", "0-0", "0")


# Parameter that holds the block setting on the older types, where it is
# not the family's (the parameter list checks it there before writing all).
OLD_BLOCK_PARAM = {1: 19, 2: 40, 3: 20, 4: 12, 5: 19, 6: 40, 7: 19, 8: 20}


def family_records(fam, count, letters="", block=None):
    by_no = {}
    for nums, name, unit, rng, init in catalogue().values():
        if fam in nums and nums[fam] < count:
            by_no[nums[fam]] = (name, unit, rng, init)
    home = catalogue()["BLK"][0].get(fam)
    if block is not None and home is not None and block != home:
        by_no[home], by_no[block] = by_no.get(block), by_no[home]
        if by_no[home] is None:
            del by_no[home]
    out = []
    for p in range(count):
        no = f"{p}{letters}"
        out.append(record(no, *by_no[p]) if p in by_no else reserved(no))
    return out


def unit_records():
    """Parameters of the unit station of a multi-axis unit."""
    named = {
        0: ("Unit function selection", "", "0000-00FFh", "0000"),
        1: ("Unit alarm output selection", "", "0000-0003h", "0000"),
        2: ("Unit regenerative option", "", "0000-00FFh", "0000"),
        3: ("Unit main power setting", "", "0000-0001h", "0000"),
    }
    for k in range(9):
        named[10 + k] = (f"Axis {k + 1} station number", "", "0-31", str(k + 1))
    named[19] = ("Unit parameter block setting", "", "0000-FFFFh", "0000")
    return [record(str(p), *named[p]) if p in named else reserved(str(p)) for p in range(32)]


def definition_file(t, kind):
    def make():
        if kind == "i":
            return unit_records()
        if t in FAMILY_OF_TYPE:
            return family_records(FAMILY_OF_TYPE[t], RECORDS)
        return family_records("A", OLD_RECORDS, "NSPR" if t in CLASS_LETTERS else "",
                              OLD_BLOCK_PARAM.get(t))

    return make


def definition_files():
    """One generator per file that "paramet.idx" names."""
    import gen_settings

    out = {}
    for t, v, f in gen_settings.class_keys():
        tail = f"{t:02d}{v}{f}.dat"
        kinds = ("i", "d") if t in (12, 13) else ("d",)
        for k in kinds:
            out[f"prm{k}{tail}"] = definition_file(t, k)
    return out


def group_file(name):
    def make():
        cat = catalogue()
        entries = []
        for n, line in gen.rows("groups.txt"):
            f = line.split(None, 3)
            if f[0] != name:
                continue
            entry, key = int(f[1]), f[2]
            if entry != len(entries) + 1:
                fail(f"groups.txt:{n}: entry {entry} out of order")
            if key not in cat:
                fail(f"groups.txt:{n}: unknown parameter {key}")
            nums = cat[key][0]
            cols = [f"{nums[fam]:>3}" if fam in nums else "   " for fam in FAMILIES]
            label = f"{name[4:-4].upper()[:4]}{entry:02d}"
            entries.append(f"{label:<6} {cols[0]}    {cols[1]}    {cols[2]}  {key}")
        if not entries:
            fail(f"groups.txt: no entries for {name}")
        return entries

    return make


def bitpos_dat():
    recs = {}
    for n, line in gen.rows("bitpos.txt"):
        f = [int(x) for x in line.split()]
        if len(f) != 8 or any(not 0 <= b <= 30 for b in f[1:]):
            fail(f"bitpos.txt:{n}: expected a type and seven bits 0 to 30")
        recs[f[0]] = f[1:]
    if sorted(recs) != list(range(1, 16)):
        fail("bitpos.txt: needs the records of types 1 to 15")
    return ["".join(f"{b:<3}" for b in recs[t]) for t in range(1, 16)]


GENERATED = {
    "paragain.dat": group_file("paragain.dat"),
    "paratun.dat": group_file("paratun.dat"),
    "paramana.dat": group_file("paramana.dat"),
    "paramsim.dat": group_file("paramsim.dat"),
    "bitpos.dat": bitpos_dat,
    **definition_files(),
}
