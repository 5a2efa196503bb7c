"""Parameter definition files, parameter group tables and signal bit positions.

  prm[d|i]TTVF.dat  71-byte records: number (6), name (29), unit (15),
                    range (13), initial value (6), CR LF. One file per
                    record of "paramet.idx" ("d": the amplifier's own
                    parameters; "i": the unit station's on the multi-axis
                    types 12 and 13). On the newer types record p+1 is
                    parameter p. On types 1, 2, 3 and 8 the number carries
                    the letters of the classes ("N", "S") and control modes
                    ("P", "R") a record serves, and a parameter may have one
                    record per class or mode (src/oldparams.txt).
  paragain.dat, paratun.dat, paramana.dat, paramsim.dat
                    one line per entry: label (6), blank, the parameter
                    number of types 10/12/15 at column 8, of types 11/13 at
                    column 15, of type 14 at column 22 (3 characters each,
                    right-aligned), then the parameter's key as a comment.
  bitpos.dat        23-byte records, record n = type n: seven 3-character
                    bit numbers, left-aligned, CR LF.

Every range is checked against what the amplifier can show: a hexadecimal
value shows 4 digits (3 on type 4), a decimal one is a signed 24-bit number
with the maximum's decimal places.
"""
import sys

import gen

FAMILIES = ("A", "B", "C")
FAMILY_OF_TYPE = {10: "A", 12: "A", 15: "A", 11: "B", 13: "B", 14: "C"}
RECORDS = 64          # highest parameter number + 1 the tables may name
# Parameters of each family. Type 14 keeps its device-assignment parameters
# (60 and above) out of the list: the device windows edit them.
FAMILY_COUNT = {"A": 64, "B": 64, "C": 60}
# Parameters of the older types: 80 where the block rule of the first block
# setting applies (types 1, 3, 8), else 48. The list is family A's, with the
# extra parameters of src/oldparams.txt above its last.
OLD_COUNT = {1: 80, 2: 48, 3: 80, 4: 48, 5: 48, 6: 48, 7: 48, 8: 80}
# Letters of the classes and control modes each older type tells apart.
CLASS_TYPES = (1, 2, 3)
MODE_TYPES = (3, 8)
# Records of one parameter the reading passes over at most (one less than
# the alternatives a parameter may have).
ALT_LIMIT = {1: 2, 2: 2, 3: 4, 8: 2}
UNIT_COUNT = 32       # parameters of the unit station of types 12 and 13
MAX_DECIMAL = 0x7FFFFF


def param_count(t):
    """Parameters the amplifier of type t reports (its list's length)."""
    return FAMILY_COUNT[FAMILY_OF_TYPE[t]] if t in FAMILY_OF_TYPE else OLD_COUNT[t]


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


def check_range(t, name, rng, init):
    """The range and the initial value as the amplifier of type t shows them."""
    split = rng.find("-", 1)
    lo, hi = rng[:split], rng[split + 1:]
    if hi.endswith("h"):
        width = 3 if t == 4 else 4
        hi = hi[:-1]
        if len(lo) != width or len(hi) != width or len(init) != width:
            fail(f"type {t}: {name}: hexadecimal range {rng} or initial {init} "
                 f"is not {width} digits")
        lo_v, hi_v, v = int(lo, 16), int(hi, 16), int(init, 16)
    else:
        places = len(hi) - hi.index(".") - 1 if "." in hi else 0
        scale = 10 ** places
        lo_v, hi_v = round(float(lo) * scale), round(float(hi) * scale)
        v = round(float(init) * scale)
        if lo_v < -MAX_DECIMAL - 1 or hi_v > MAX_DECIMAL:
            fail(f"type {t}: {name}: range {rng} does not fit 24 bits")
    if not lo_v <= v <= hi_v or lo_v > hi_v:
        fail(f"type {t}: {name}: initial value {init} outside {rng}")


def record(no, name, unit, rng, init, t=None):
    if t is not None:
        check_range(t, name, rng, init)
    rec = f"{no:<6}{name:<29}{unit:<15}{rng:<13}{init:<6}"
    if len(rec) != 69:
        fail(f"record of {name} is {len(rec)} bytes")
    return rec


def reserved(no):
    return record(no, "Reserved", "", "0-0", "0")


# Parameter that holds the block setting on the older types, where it is
# not the family's (the parameter list checks it there before writing all).
OLD_BLOCK_PARAM = {1: 19, 2: 40, 3: 20, 4: 12, 5: 19, 6: 40, 7: 19, 8: 20}


def three_digit_hex(rng, init):
    """Type 4 shows three hexadecimal digits: its ranges and initial values
    keep the last three of the family's four."""
    if not rng.endswith("h"):
        return rng, init
    lo, hi = rng[:-1].split("-")
    cut = lambda x: x[-3:] if int(x, 16) <= 0xFFF else "FFF"
    return f"{cut(lo)}-{cut(hi)}h", cut(init)


def old_table():
    """src/oldparams.txt: the older types' extra parameters, the ones they
    set in place of the family's, and their alternative records."""
    extra, replaced, alts = {}, {}, {}
    for n, line in gen.rows("oldparams.txt"):
        f = [x.strip() for x in line.split("|")]
        kind = f[0]
        if kind == "extra" and len(f) == 6:
            extra[int(f[1])] = unit_blank(f[2:])
        elif kind == "set" and len(f) == 7:
            for t in f[1].split(","):
                replaced[(int(t), int(f[2]))] = unit_blank(f[3:])
        elif kind == "alt" and len(f) == 9:
            cls, mode = f[3], f[4]
            if cls not in ("N", "S", "-") or mode not in ("P", "R", "-"):
                fail(f"oldparams.txt:{n}: class N/S/- and mode P/R/-")
            for t in f[1].split(","):
                alts.setdefault((int(t), int(f[2])), []).append((cls, mode) + unit_blank(f[5:]))
        else:
            fail(f"oldparams.txt:{n}: expected an extra, set or alt line")
    return extra, replaced, alts


def unit_blank(fields):
    """name, unit, range, initial with "-" for no unit."""
    name, unit, rng, init = fields
    return name, "" if unit == "-" else unit, rng, init


def letters(t, cls="-", mode="-"):
    """The letters of a record of type t serving class `cls` and mode `mode`
    ("-": every one)."""
    out = ""
    if t in CLASS_TYPES:
        out += "NS" if cls == "-" else cls
    if t in MODE_TYPES:
        out += "PR" if mode == "-" else mode
    return out


def check_alternatives(t, p, group):
    """Every class and mode of type t finds its record among a parameter's
    records within the passes the reading allows."""
    classes = ("N", "S") if t in CLASS_TYPES else ("",)
    modes = ("P", "R") if t in MODE_TYPES else ("",)
    if len(group) - 1 > ALT_LIMIT.get(t, 0):
        fail(f"type {t}: parameter {p} has more alternatives than the reading passes over")
    for c in classes:
        for m in modes:
            hits = [no for no in group if c in no[len(str(p)):] and m in no[len(str(p)):]]
            if len(hits) != 1:
                fail(f"type {t}: parameter {p}: class {c or '-'} mode {m or '-'} "
                     f"has {len(hits)} records")


# Fully-closed loop parameters of family A that the older types, which have
# no load encoder input, do not take over: their numbers hold extras there.
NOT_OLD = {"FCRES", "FCSPD", "FCPOSA", "FCFLT", "FCENC1", "FCENC2"}


# Initial values that differ by family. The tuning-mode digit of the gain
# adjustment mode is digit 2 in families A and C but digit 4 in family B
# (the tuning pages read it there): family B starts in auto-tuning mode 1
# as the others do.
FAMILY_INITIAL = {("TUNMODE", "B"): "0001"}


def family_records(fam, count, skip=()):
    by_no = {}
    for key, (nums, name, unit, rng, init) in catalogue().items():
        if key in skip:
            continue
        if fam in nums and nums[fam] < count:
            init = FAMILY_INITIAL.get((key, fam), init)
            by_no[nums[fam]] = (name, unit, rng, init)
    return by_no


def old_records(t):
    count = OLD_COUNT[t]
    by_no = family_records("A", count, NOT_OLD)
    home = catalogue()["BLK"][0]["A"]
    block = OLD_BLOCK_PARAM[t]
    if block != home:
        by_no[home], by_no[block] = by_no.get(block), by_no[home]
        if by_no[home] is None:
            del by_no[home]
    extra, replaced, alts = old_table()
    for p, rec in extra.items():
        if p < count:
            if p in by_no:
                fail(f"oldparams.txt: extra parameter {p} is the family's already")
            by_no[p] = rec
    for (rt, p), rec in replaced.items():
        if rt == t:
            by_no[p] = rec
    out = []
    for p in range(count):
        if (t, p) in alts:
            group = []
            for cls, mode, name, unit, rng, init in alts[(t, p)]:
                no = f"{p}{letters(t, cls, mode)}"
                group.append(no)
                out.append(record(no, name, unit, rng, init, t))
            check_alternatives(t, p, group)
            continue
        no = f"{p}{letters(t)}"
        if p not in by_no:
            out.append(reserved(no))
            continue
        name, unit, rng, init = by_no[p]
        if t == 4:
            rng, init = three_digit_hex(rng, init)
        out.append(record(no, name, unit, rng, init, t))
    return out


def new_records(t):
    fam = FAMILY_OF_TYPE[t]
    by_no = family_records(fam, FAMILY_COUNT[fam])
    return [record(str(p), *by_no[p], t) if p in by_no else reserved(str(p))
            for p in range(FAMILY_COUNT[fam])]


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
    return [record(str(p), *named[p], 12) if p in named else reserved(str(p))
            for p in range(UNIT_COUNT)]


def definition_file(t, kind, variant=0):
    def make():
        if kind == "i":
            recs = unit_records()
        elif t in FAMILY_OF_TYPE:
            recs = new_records(t)
        else:
            return old_records(t)
        return recs + device_assignment_records(t, v_of_file, kind, len(recs))

    v_of_file = variant
    return make


def device_assignment_records(t, v, kind, have):
    """The device-assignment parameters, which the pin window takes its
    initial values from: type 12 in the unit station's file, type 14 in
    the amplifier's own."""
    import gen_devassign

    if (t, kind) in ((12, "i"), (14, "d")):
        return gen_devassign.assignment_records(t, v, have)
    return []


def definition_files():
    """One generator per file that "paramet.idx" names."""
    import gen_settings

    out = {}
    for t, v, f in gen_settings.class_keys():
        tail = f"{t:02d}{v}{f}.dat"
        kinds = ("i", "d") if t in (12, 13) else ("d",)
        for k in kinds:
            out[f"prm{k}{tail}"] = definition_file(t, k, v)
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
