"""The motor type file "mottyp.dat": 111-byte records: motor key (8), a
separator, then the motor name for each encoder resolution, 20 characters
each: 4000, 8192, 16384, 131072 and above, 10000 pulses per revolution;
CR LF. The first record of a key counts, so a later record of the same key
is never shown.

The pages of the monitor menu look a motor up by the six characters the
amplifier reports followed by "00"; the machine analyser by "00" followed by
them. The file carries each motor under the key its reader builds: the
analyser's keys begin with "00", the others never do.

"MotCnst.dat": the torque constant of each motor, for analyser result files
of the older form.
"""
import sys

# code, then the names by resolution (4000, 8192, 16384, >=131072, 10000);
# "" where the motor has no encoder of that resolution.
MOTORS = [
    ("10300000", "HM10-3 (4k)", "HM10-3 (8k)", "HM10-3 (16k)", "HM10-3A", ""),
    ("10500000", "", "", "HM10-5 (16k)", "HM10-5A", "HM10-5 (10k)"),
    ("20700000", "", "", "", "HM20-7A", ""),
    ("41000000", "LM41-10", "", "", "LM41-10A", "LM41-10 (10k)"),
    ("10300000", "duplicate", "duplicate", "duplicate", "duplicate", "duplicate"),
    ("71500000", "", "", "", "HM71-15A", ""),
    # the machine analyser's keys
    ("00A10B20", "SM-A10-E4", "SM-A10-E8", "SM-A10-E16", "SM-A10/SMA10", "SM-A10-E10"),
    ("00A20B40", "SM-A20-E4", "SM-A20-E8", "SM-A20-E16", "SM-A20/SMA20", "SM-A20-E10"),
    ("00C05D10", "SM-C05-E4", "", "", "SM-C05/SMC05", ""),
]

# name, constant (N m per count unit of the older files' amplitude)
CONSTANTS = [("SMA10", "0.32"), ("SMA20", "0.64"), ("SMC05", "0.16")]


def mottyp_dat():
    out = []
    for code, *names in MOTORS:
        if len(code) != 8 or any(len(n) > 20 for n in names):
            sys.exit(f"gen_motors: field too long in {code}")
        rec = code + " " + "".join(f"{n:<20}" for n in names)
        if len(rec) != 109:
            sys.exit(f"gen_motors: record of {len(rec)} bytes")
        out.append(rec)
    return out


def motcnst_dat():
    return [name.ljust(12) + " " + value.ljust(10) for name, value in CONSTANTS]


GENERATED = {"mottyp.dat": mottyp_dat, "MotCnst.dat": motcnst_dat}
