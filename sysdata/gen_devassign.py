"""Device-assignment data files of types 12 and 14: the parameter numbers
("ParaFuncDev.dat") and the device files. The pin maps and the unit maps of
type 12 are the input/output displays' (gen_signals.py).

Every record is checked for its length; names are prefix-free so that no
device name begins with another's.
"""
import sys

import gen_settings

# (type 12, type 14, type 14 variant 2) per line of "ParaFuncDev.dat".
FUNCDEV_PARA = [
    (100, 61, 61),  # first input parameter (type 14: option parameter + 1)
    (139, 80, 78),  # last input parameter
    (140, 81, 79),  # first output parameter
    (155, 88, 86),  # last output parameter
    (156, 89, 87),  # first automatic-ON parameter
    (163, 90, 88),  # last automatic-ON parameter
    (164, 0, 0),    # first input parameter of the extension unit
    (195, 0, 0),
    (196, 0, 0),    # first output parameter of the extension unit
    (203, 0, 0),
]


def fail(msg):
    sys.exit(f"gen_devassign: {msg}")


def fixed(rec, n, what):
    if len(rec) != n:
        fail(f"{what}: record of {len(rec)} bytes, expected {n}: {rec!r}")
    return rec


def para_func_dev():
    out = []
    for i, (a, b, c) in enumerate(FUNCDEV_PARA, 1):
        col = lambda v: f"{v:>3}" if v else "   "
        out.append(f"FDEV{i:02d} {col(a)}    {col(b)}    {col(c)}")
    return out


def device(abbr, name, code, auto="", bit="", init="", hidden=""):
    rec = f"{abbr:<4}:{name:<33}{code:<3}{auto:<3}{bit:<3}{init:<1}{hidden:<1}"
    return fixed(rec, 49, "device file")


NO_DEVICE = "No function"


def fdi12():
    a = str(FUNCDEV_PARA[4][0])
    return [
        device("", NO_DEVICE, "00"),
        device("SON", "Servo on", "01", a, "0", "0"),
        device("RES", "Reset", "02"),
        device("LSP", "Forward stroke end", "03"),
        device("LSN", "Reverse stroke end", "04"),
        device("CR", "Clear", "05"),
        device("SP1", "Speed selection one", "06"),
        device("SP2", "Speed selection two", "07"),
        device("PC", "Proportional control", "08"),
        device("TL", "Torque limit selection", "09"),
        device("ST1", "Forward rotation start", "10"),
        device("ST2", "Reverse rotation start", "11"),
        device("CDP", "Gain switching", "12", hidden="1"),
        device("LOP", "Control change", "13"),
        device("TL1", "Internal torque limit", "14"),
        device("CM1", "Gear ratio selection", "15"),
        device("EMG", "Emergency stop", "16", a, "1", "0"),
        device("PCL", "Pulse chain clear", "17", a, "2", "0"),
    ]


def fdo12():
    return [
        device("", NO_DEVICE, "00"),
        device("RD", "Ready", "01"),
        device("ALM", "Malfunction", "02"),
        device("INP", "In position", "03"),
        device("ZSP", "Zero speed detection", "04"),
        device("TLC", "Torque limiting", "05"),
        device("WNG", "Warning", "06"),
        device("BWNG", "Battery warning", "07"),
        device("MBR", "Brake interlock", "08", hidden="1"),
        device("SA", "Speed reached", "09"),
    ]


def fdi14(col):
    """Inputs of type 14; `col` is the column of "ParaFuncDev.dat" the
    variant reads (1, or 2 on variant 2), which numbers its automatic-ON
    parameters."""
    a, b = str(FUNCDEV_PARA[4][col]), str(FUNCDEV_PARA[5][col])
    return [
        device("", NO_DEVICE, "00"),
        device("SON", "Servo on", "01", a, "0", "0"),
        device("RES", "Reset", "02"),
        device("LSP", "Forward stroke end", "03", a, "2", "1"),
        device("LSN", "Reverse stroke end", "04", a, "3", "1"),
        device("CR", "Clear", "05"),
        device("MD0", "Auto or manual mode", "06"),
        device("ST1", "Forward rotation start", "07"),
        device("ST2", "Reverse rotation start", "08"),
        device("DOG", "Proximity dog", "09"),
        device("DI0", "Point table bit zero", "0A"),
        device("DI1", "Point table bit one", "0B"),
        device("TSTP", "Temporary stop", "0C", hidden="1"),
        device("EMG", "Emergency stop", "0D", b, "0", "1"),
    ]


def fdo14():
    return [
        device("", NO_DEVICE, "00"),
        device("RD", "Ready", "01"),
        device("ALM", "Malfunction", "02"),
        device("INP", "In position", "03"),
        device("ZP", "Home return done", "04"),
        device("TLC", "Torque limiting", "05"),
        device("WNG", "Warning", "06"),
        device("MEND", "Movement finished", "07"),
        device("PUS", "Temporary stop active", "08", hidden="1"),
        device("RDP", "Rough match", "09"),
    ]


def check_prefix_free(name, recs):
    names = [r[5:38].rstrip() for r in recs]
    for i, x in enumerate(names):
        for j, y in enumerate(names):
            if i != j and y.startswith(x):
                fail(f"{name}: device name {x!r} begins {y!r}")
    return recs


def dev_file(name, make):
    return lambda: check_prefix_free(name, make())


def generated():
    out = {
        "ParaFuncDev.dat": para_func_dev,
        "fdi120.dat": dev_file("fdi120.dat", fdi12),
        "fdo120.dat": dev_file("fdo120.dat", fdo12),
    }
    for v in sorted({v for t, v, _ in gen_settings.class_keys() if t == 14}):
        col = 2 if v == 2 else 1
        out[f"fdi14{v}.dat"] = dev_file(f"fdi14{v}.dat", lambda col=col: fdi14(col))
        out[f"fdo14{v}.dat"] = dev_file(f"fdo14{v}.dat", fdo14)
    if gen_settings.dev_types() != {12, 14}:
        fail("the device files cover types 12 and 14 only")
    return out


# ---- assignment parameters in the parameter definition files -------------
# The pin window's initial values come from the definition file of the type
# (type 12: the unit station's file, type 14: the amplifier's own), record
# p + 1 for parameter p. These records follow the parameters of the list;
# type 12 fills the numbers between with reserved records.

# Initial values that differ from "0000", by (type, parameter).
INITIAL_12 = {
    100: "1001",  # slot 1, servo on
    101: "2002",  # slot 2, reset
    140: "1001",  # slot 1, ready
    156: "0110",  # slot 1: second and third device on
    164: "1003",  # extension: slot 1, forward stroke end
}
def initial_14(col):
    """Initial values of type 14 by parameter, for the column of
    "ParaFuncDev.dat" the variant reads."""
    first_in, first_out, first_auto = (FUNCDEV_PARA[0][col], FUNCDEV_PARA[2][col],
                                       FUNCDEV_PARA[4][col])
    return {
        first_in - 1: "0001",  # CN1A-19 serves as an input
        first_in: "0201",      # pin 1 reset, pin 0 servo on
        first_out: "0201",     # pin 1 malfunction, pin 0 the dual-use pin
        first_auto: "0001",    # servo on switched on by itself
    }


def _assign_record(no, name, init):
    rec = f"{str(no):<6}{name:<29}{'':<15}{'0000-FFFFh':<13}{init:<6}"
    return fixed(rec, 69, "definition record")


def _assign_names(col):
    """(first, last, name) of each range of the column of "ParaFuncDev.dat"."""
    p = [row[col] for row in FUNCDEV_PARA]
    out = []
    if col == 0:
        out += [(p[0], p[1], "Base input pin {}"), (p[2], p[3], "Base output pin {}"),
                (p[4], p[5], "Automatic ON slot {}"), (p[6], p[7], "Extension input pin {}"),
                (p[8], p[9], "Extension output pin {}")]
    else:
        out += [(p[0] - 1, p[0] - 1, "Dual-use pin option"),
                (p[0], p[1], "Input pin pair {}"), (p[2], p[3], "Output pin pair {}"),
                (p[4], p[5], "Automatic ON word {}")]
    return out


def assignment_records(t, v, have):
    """Records to append to a definition file of `have` records: for type
    12 the unit station's file, for type 14 the amplifier's own."""
    col = 0 if t == 12 else (2 if v == 2 else 1)
    init = INITIAL_12 if t == 12 else initial_14(col)
    named = {}
    for first, last, name in _assign_names(col):
        for k, no in enumerate(range(first, last + 1), 1):
            named[no] = name.format(k)
    last = max(named)
    out = []
    for no in range(have, last + 1):
        if no in named:
            out.append(_assign_record(no, named[no], init.get(no, "0000")))
        else:
            out.append(_assign_record(no, "Reserved", "0").replace("0000-FFFFh", "0-0       "))
    return out


GENERATED = generated()
