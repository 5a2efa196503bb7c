"""Motor tables of the machine analyser: "mottyp.dat" (motor names by the
amplifier's motor type code and encoder resolution) and "MotCnst.dat" (the
torque constant of each motor, for result files of the older form)."""

# key (00 + six characters of the motor type code), names for the
# resolutions 4000, 8192, 16384, 131072 and more, 10000.
MOTORS = [
    ("00A10B20", ["SM-A10-E4", "SM-A10-E8", "SM-A10-E16", "SM-A10/SMA10", "SM-A10-E10"]),
    ("00A20B40", ["SM-A20-E4", "SM-A20-E8", "SM-A20-E16", "SM-A20/SMA20", "SM-A20-E10"]),
    ("00C05D10", ["SM-C05-E4", "", "", "SM-C05/SMC05", ""]),
]

# name, constant (N m per count unit of the older files' amplitude)
CONSTANTS = [("SMA10", "0.32"), ("SMA20", "0.64"), ("SMC05", "0.16")]


def mottyp_dat():
    out = []
    for key, names in MOTORS:
        line = key + " " + "".join(n.ljust(20)[:20] for n in names)
        assert len(line) == 109
        out.append(line)
    return out


def motcnst_dat():
    return [name.ljust(12) + " " + value.ljust(10) for name, value in CONSTANTS]


GENERATED = {"mottyp.dat": mottyp_dat, "MotCnst.dat": motcnst_dat}
