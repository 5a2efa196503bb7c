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
    (0x07, "Command pulse frequency", "kpps", 100, "0 10 100 500", "10 20 50 100 200 500", "0.01"),
    (0x80, "Analog speed input", "mV", 1000, "0 1000 5000", "100 200 500 1000 2000 5000", "1"),
    (0x81, "Analog torque input", "mV", 1000, "0 1000 5000", "100 200 500 1000 2000 5000", "1"),
    (0x83, "Regenerative load", "%", 50, "0 50 100", "10 20 50 100", "0.1"),
]

INPUTS = ["SON", "RES", "PC", "POT", "NOT", "", "CL", "TL"]
OUTPUTS = ["RD", "ALM", "ZSP", "INP", "TLC", "", "MBR"]


def _fixed(text, width, what):
    if len(text) > width:
        gen_settings.fail(f"{what}: '{text}' longer than {width} characters")
    return text.ljust(width)


def anainf2_dat():
    out = []
    for code, name, unit, ydiv, _, _, _ in ANALOG:
        out.append(f"{code:02X} " + _fixed(name, 24, "channel name") + _fixed(unit, 6, "unit")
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
    GENERATED[f"dif{_t:02d}{_v}.dat"] = signals(INPUTS)
    GENERATED[f"dof{_t:02d}{_v}.dat"] = signals(OUTPUTS)
