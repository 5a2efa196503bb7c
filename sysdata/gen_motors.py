"""The motor type file "mottyp.dat": 111-byte records: motor key (8), a
separator, then the motor name for each encoder resolution, 20 characters
each: 4000, 8192, 16384, 131072 and above, 10000 pulses per revolution;
CR LF. The first record of a key counts, so a later record of the same key
is never shown.

The pages of the monitor menu look a motor up by the six characters the
amplifier reports followed by "00"; the machine analyser by "00" followed by
them. The file carries each motor under the key its reader builds: the
analyser's keys begin with "00", the others never do.

"MotCnst.dat": one motor per line in fixed columns (1-based): 1-12 name,
14-22 100 % torque (N m; also the torque constant that analyser result files
of the older form are scaled by), 24-29 maximum torque limit (%), 30-38
torque per ampere (N m/A), 40-48 winding resistance (ohm), 50-58 winding
inductance (H), 60-68 motor inertia (kg m^2), 70-78 back-EMF constant
(V s/rad), 80-88 encoder pulses per revolution, 90-98 torque display base
(the current at 100 % torque, A), 100-105 rated speed, 106-111 maximum speed
(r/min). "motidx.dat" lists the motors the simulation offers, one name a
line; "SMX99" is offered but has no data, so a lookup can miss.

"Msiminf.dat": the simulation graph's channels, TAB-separated: id (two
digits) and name, unit, default Y/div, then the Y/div choices. Ids 50 and
above are listed only after the hidden key combination.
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

# name, 100 % torque, limit %, Kt, R, L, J (kg m^2), Ke, pulses/rev,
# torque base (A), rated and maximum speed. A general-purpose range of our
# own: 50 W to 1.5 kW.
MOTOR_DATA = [
    ("SMA10", "0.32", 300, "0.36", "6.2", "0.012", "0.0000051", "0.36", 131072, "0.889", 3000, 6000),
    ("SMA20", "0.64", 300, "0.42", "2.9", "0.0085", "0.000014", "0.42", 131072, "1.52", 3000, 6000),
    ("SMC05", "0.16", 300, "0.26", "11.5", "0.016", "0.0000025", "0.26", 131072, "0.615", 3000, 6000),
    ("SMA40", "1.27", 300, "0.5", "1.4", "0.006", "0.000037", "0.5", 131072, "2.54", 3000, 6000),
    ("SMB75", "2.39", 300, "0.6", "0.6", "0.004", "0.00012", "0.6", 131072, "3.98", 3000, 5000),
    ("SMD15", "7.16", 250, "0.9", "0.3", "0.0035", "0.00082", "0.9", 131072, "7.96", 2000, 3000),
]
MOTOR_LIST = ["SMA10", "SMA20", "SMA40", "SMB75", "SMC05", "SMD15", "SMX99"]

CHANNELS = [
    ("01 Motor speed", "r/min", "500", ["100", "200", "500", "1000", "2000", "5000"]),
    ("02 Pos. droop", "pulse", "1000", ["10", "100", "1000", "10000", "100000"]),
    ("03 Speed cmd", "r/min", "500", ["100", "200", "500", "1000", "2000", "5000"]),
    ("04 Torque cmd", "%", "50", ["10", "20", "50", "100", "200"]),
    ("51 Model droop", "pulse", "1000", ["10", "100", "1000", "10000", "100000"]),
    ("52 Follow droop", "pulse", "100", ["1", "10", "100", "1000", "10000"]),
    ("53 Model spd cmd", "r/min", "500", ["100", "200", "500", "1000", "2000", "5000"]),
    ("54 Model speed", "r/min", "500", ["100", "200", "500", "1000", "2000", "5000"]),
    ("55 Model torque", "%", "50", ["10", "20", "50", "100", "200"]),
    ("56 FB torque", "%", "50", ["10", "20", "50", "100", "200"]),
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


def motcnst_dat():
    out = []
    for name, trq, lim, kt, r, l, j, ke, ppr, base, rated, mx in MOTOR_DATA:
        rec = (f"{name:<12} {trq:>9} {lim:>6}{kt:>9} {r:>9} {l:>9} {j:>9} {ke:>9} "
               f"{ppr:>9} {base:>9} {rated:>6}{mx:>6}")
        if len(rec) != 111 or len(name) > 12:
            sys.exit(f"gen_motors: MotCnst record of {len(rec)} bytes ({name})")
        out.append(rec)
    return out


def motidx_dat():
    return list(MOTOR_LIST)


def msiminf_dat():
    out = []
    for head, unit, ydiv, choices in CHANNELS:
        if not (head[:2].isdigit() and head[2] == " "):
            sys.exit(f"gen_motors: channel heading {head!r}")
        out.append("\t".join([head, unit, ydiv] + choices))
    return out


GENERATED = {"mottyp.dat": mottyp_dat, "MotCnst.dat": motcnst_dat, "motidx.dat": motidx_dat,
             "Msiminf.dat": msiminf_dat}
