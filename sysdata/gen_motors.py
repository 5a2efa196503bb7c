"""The motor type file "mottyp.dat": 111-byte records: motor code (8, the
code the amplifier reports followed by "00"), a separator, then the motor
name for each encoder resolution, 20 characters each: 4000, 8192, 16384,
131072 and above, 10000 pulses per revolution; CR LF. The first record of a
code counts, so a later record of the same code is never shown.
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
]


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


GENERATED = {"mottyp.dat": mottyp_dat}
