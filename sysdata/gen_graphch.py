"""The graph's channel name tables: the analog channels an amplifier of
types 10 to 15 can sample (anainf2.dat: code, name, unit, default
amplitude per division; graphAna.dat: trigger levels, amplitude choices and
scale per code) and the input and output signals a digital channel or a
trigger can use (one file per type and variant, named in difmap.idx and
dofmap.idx)."""
import gen
import gen_settings

# code, name, unit, default per division, trigger levels, per-division
# choices, engineering units per raw count. Whole per-division numbers only.
ANALOG = [
    (0x00, "Speed command", "r/min", 1000, "0 100 500 1000 3000", "10 20 50 100 200 500 1000 2000 5000", "1"),
    (0x01, "Motor speed", "r/min", 1000, "0 100 500 1000 3000", "10 20 50 100 200 500 1000 2000 5000", "1"),
    (0x02, "Torque command", "%", 100, "0 50 100 200", "10 20 50 100 200", "1"),
    (0x03, "Position error", "pulse", 1000, "0 100 1000 10000", "10 100 1000 10000 100000", "1"),
    (0x04, "Current feedback", "%", 100, "0 50 100 200", "10 20 50 100 200", "0.1"),
    (0x05, "Bus voltage", "V", 100, "0 100 200 300", "10 20 50 100 200", "0.5"),
    (0x06, "Effective load ratio", "%", 50, "0 50 100", "10 20 50 100", "0.1"),
    (0x07, "Command pulse freq.", "kpps", 100, "0 10 100 500", "10 20 50 100 200 500", "0.01"),
    (0x80, "Analog speed input", "mV", 1000, "0 1000 5000", "100 200 500 1000 2000 5000", "1"),
    (0x81, "Analog torque input", "mV", 1000, "0 1000 5000", "100 200 500 1000 2000 5000", "1"),
    (0x83, "Regenerative load", "%", 50, "0 50 100", "10 20 50 100", "0.1"),
]

INPUTS = ["SON", "RES", "PC", "POT", "NOT", "", "CL", "TL"]
OUTPUTS = ["RD", "ALM", "ZSP", "INP", "TLC", "", "MBR"]
# Types 12 and 14 show their functions on the function displays too: 40
# inputs over two words (bits 32 to 39 in word 2) and 20 outputs.
INPUTS_FUNC = INPUTS + [
    "LSP", "LSN", "CR", "SP1", "SP2", "SP3", "ST1", "ST2", "TL1", "CDP",
    "CM1", "CM2", "LOP", "EMG", "PCL", "MD0", "DOG", "DI0", "DI1", "DI2",
    "DI3", "TSTP", "OVR", "ABSM", "ABSR", "STAB", "PSL", "NSL",
    "TRG", "SPD", "", "MSD", "PIC", "TP0", "TP1", "CLD",
]
OUTPUTS_FUNC = OUTPUTS + [
    "WNG", "BWNG", "SA", "VLC", "ZP", "MEND", "PUS", "RDP", "CDPS", "ABSV",
    "ACD0", "ACD1", "ACD2",
]


# The positioning types (1 to 8, and 14 in its positioning variant) list
# the inputs and outputs of their program test run: at most 25 inputs and
# 16 outputs. Input 0 is the test-operation signal (the "bitpos.dat"
# field-1 bit of the type), inputs 1 and 2 the limit switches the
# amplifier reports, input 10 the forced stop, input 17 the stop release
# that the amplifier starts with (bit 16 of the second word). Pairs of
# name and bit.
PRG_INPUTS = [
    ("SON", 0), ("LSP", 1), ("LSN", 2), ("MD0", 3), ("ST1", 4), ("DI0", 5),
    ("DI1", 6), ("DI2", 7), ("DI3", 8), ("DOG", 9), ("EMG", 10), ("TSTP", 11),
    ("OVR", 12), ("SP1", 13), ("SP2", 14), ("RES", 15), ("CR", 17), ("RSTP", 16),
]
PRG_OUTPUTS = ["RD", "ALM", "ZSP", "INP", "TLC", "WNG", "MBR", "MEND", "PUS",
               "CPO", "ZP", "OUT1", "OUT2", "OUT3"]


def prg_inputs(t):
    bits = dict(PRG_INPUTS)
    if t in (5, 6, 7):
        # These types carry the test-operation signal on bit 1.
        bits["SON"], bits["LSP"] = 1, 0
    return lambda: [_fixed(n, 4, "signal name") + f"{bits[n]:02d}" for n, _ in PRG_INPUTS]


def prg_kind(t, v):
    return 1 <= t <= 8 or (t == 14 and v == 1)


def _fixed(text, width, what):
    if len(text) > width:
        gen_settings.fail(f"{what}: '{text}' longer than {width} characters")
    return text.ljust(width)


def anainf2_dat():
    out = []
    for code, name, unit, ydiv, _, _, _ in ANALOG:
        # The name field holds 24 characters, of which the program shows 22.
        out.append(f"{code:02X} " + _fixed(_fixed(name, 22, "channel name"), 24, "channel name")
                   + _fixed(unit, 6, "unit")
                   + _fixed(str(ydiv), 6, "per division"))
    return out


def graphana_dat():
    out = []
    for code, _, _, _, levels, ydivs, scale in ANALOG:
        out.append(f"{code:02X} " + levels.replace(" ", "\t"))
        out.append(f"{code:02X} " + ydivs.replace(" ", "\t"))
        out.append(f"{code:02X} {scale}")
    return out


def signals(names):
    return lambda: [_fixed(n, 4, "signal name") + (f"{bit:02d}" if n else "00")
                    for bit, n in enumerate(names)]


GENERATED = {
    "anainf2.dat": anainf2_dat,
    "graphAna.dat": graphana_dat,
}
for _t, _v, _f in gen_settings.class_keys():
    _func = _t in (12, 14)
    if prg_kind(_t, _v):
        GENERATED[f"dif{_t:02d}{_v}.dat"] = prg_inputs(_t)
        GENERATED[f"dof{_t:02d}{_v}.dat"] = signals(PRG_OUTPUTS)
        continue
    GENERATED[f"dif{_t:02d}{_v}.dat"] = signals(INPUTS_FUNC if _func else INPUTS)
    GENERATED[f"dof{_t:02d}{_v}.dat"] = signals(OUTPUTS_FUNC if _func else OUTPUTS)
