"""Signal files of the input/output displays, shared with the device
assignment of types 12 and 14.

  didoinf.dat    older types (1-4, 8): 12-byte records: signal code (4, the
                 first three compared with a reply) name (6) CR LF
  dipTTV.dat     input pin maps, named by "dipmap.idx": 23-byte records:
                 pin name (16, blank = no pin) word (3) bit (2) CR LF; the
                 records of a word stand together, words ascending
  dopTTV.dat     output pin maps, named by "dopmap.idx"
  dipmac.idx     14-byte records, record n = type n: the name of the unit
  dopmac.idx     map file of the inputs / outputs (type 12 only)
  dimac120.dat   unit maps: 31-byte records: unit number (4) name (16)
  domac120.dat   first word (3) last word (3) first pin record (3) CR LF

The device assignment reads columns 17-19 of a pin map as a pin number and
compares them with columns 21-23 of the unit map's second record: the first
word of the extension unit, so that its first record starts the extension.
The simulated amplifier keeps the same signals on the same bits.
"""
import sys

import gen_settings

PIN_REC = 21  # without CR LF
MAC_IDX = 12
UNIT_REC = 29


def fail(msg):
    sys.exit(f"gen_signals: {msg}")


def fixed(rec, n, what):
    if len(rec) != n:
        fail(f"{what}: record of {len(rec)} bytes, expected {n}: {rec!r}")
    return rec


# Older types: (code, name) of the inputs, then of the outputs.
OLD_SIGNALS = [
    ("I01", "SON"), ("I02", "RES"), ("I03", "PC"), ("I04", "TL"), ("I05", "LSP"),
    ("I06", "LSN"), ("I07", "CR"), ("I08", "SP1"), ("I09", "SP2"), ("I10", "EMG"),
    ("O01", "RD"), ("O02", "ALM"), ("O03", "ZSP"), ("O04", "INP"), ("O05", "TLC"),
    ("O06", "WNG"),
]


def didoinf_dat():
    return [fixed(f"{code:<4}{name:<6}", 10, "didoinf.dat") for code, name in OLD_SIGNALS]


def pins(recs):
    """Pin map records from (name, word, bit); name "" = no pin there."""
    words = [w for _, w, _ in recs]
    if words != sorted(words):
        fail("the records of a pin map stand in word order")
    for name, w, b in recs:
        if not 0 <= b <= 31:
            fail(f"bit {b} of {name!r}")
    return [fixed(f"{name:<16}{w:>3}{b:>2}", PIN_REC, "pin map") for name, w, b in recs]


def seq(names, word, first_bit=0):
    return [(n, word, first_bit + i) for i, n in enumerate(names)]


def cn(prefix, lo, hi):
    return [f"{prefix}{i}" for i in range(lo, hi + 1)]


def dip12():
    # Base unit: words 1 and 2; extension unit: word 3.
    base = cn("CN1A-", 1, 20) + cn("CN5-", 1, 22)
    return pins(seq(base[:32], 1) + seq(base[32:], 2) + seq(cn("CN10-", 1, 32), 3))


def dop12():
    base = cn("CN1B-", 1, 16) + ["CN1A-27", "CN1A-28"]
    return pins(seq(base, 1) + seq(cn("CN11-", 1, 8), 2))


def dip14(variant):
    # CN1B-13 on cross into word 2; CN1A-19 serves as input or output.
    # Variant 2 carries 18 input pairs (gen_devassign.py): its CN1B ends at 16.
    names = cn("CN1A-", 1, 20) + cn("CN1B-", 1, 16 if variant == 2 else 20)
    return pins(seq(names[:32], 1) + seq(names[32:], 2))


def dop14():
    # The dual-use pin on the top bit of the output word, then nine outputs:
    # ten rows, ending where the pin window's dual-use frame begins.
    return pins([("CN1A-19", 1, 31)] + seq(cn("CN1A-", 21, 29), 1))


def dip_generic(t):
    # A blank record (a bit without pin) among the pins of word 1.
    names = cn("CN1-", 1, 14) + [""] + cn("CN1-", 15, 16)
    recs = seq(names, 1) + seq(cn("CN1-", 17, 20), 2)
    if t == 7:
        recs = [("CN1A-19", 1, 31)] + recs
    return pins(recs)


def dop_generic(t):
    recs = seq(cn("CN1-", 41, 48), 1)
    if t == 7:
        recs.append(("CN1A-19", 1, 30))
    return pins(recs)


def mac_idx(name):
    return [fixed(f"{name if t == 12 else '':<{MAC_IDX}}", MAC_IDX, "mac index") for t in range(1, 16)]


def unit_map(units):
    return [fixed(f"{no:<4}{name:<16}{first:>3}{last:>3}{rec:>3}", UNIT_REC, "unit map")
            for no, name, first, last, rec in units]


def dimac12():
    return unit_map([(1, "Base unit", 1, 2, 1), (2, "Extension unit", 3, 3, 43)])


def domac12():
    return unit_map([(1, "Base unit", 1, 1, 1), (2, "Extension unit", 2, 2, 19)])


def generated():
    out = {
        "didoinf.dat": didoinf_dat,
        "dipmac.idx": lambda: mac_idx("dimac120.dat"),
        "dopmac.idx": lambda: mac_idx("domac120.dat"),
        "dimac120.dat": dimac12,
        "domac120.dat": domac12,
    }
    for t, v, _ in gen_settings.class_keys():
        if t not in gen_settings.pin_types():
            continue  # the older types name their signals by code
        if t == 12:
            di, do = dip12, dop12
        elif t == 14:
            di, do = (lambda v=v: dip14(v)), dop14
        else:
            di, do = (lambda t=t: dip_generic(t)), (lambda t=t: dop_generic(t))
        out[f"dip{t:02d}{v}.dat"] = di
        out[f"dop{t:02d}{v}.dat"] = do
    return out


GENERATED = generated()
