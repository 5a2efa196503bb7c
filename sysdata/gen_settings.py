"""Settings files, selection lists and per-type index files of the system folder.

Fixed-width records, byte widths as the program reads them:
  sysfix.dat    4-byte records "NN" CR LF, six of them
  stafix.dat    line 1: six two-digit station fields separated by blanks
                (17 characters + CR LF), line 2: the unit station
  dispchr.idx   line n: display-text file of amplifier type n
  *.idx         31-byte records: type(2) sep variant(1) sep flag(1) sep
                kind(1) sep name(20) CR LF; syshelp.idx 34 bytes with a
                three-digit help number before the line end
  bolatdsp.dat  7-byte records: baud text (5, blank-padded) CR LF
  kindsdsp.dat  31-byte records: type(2) sep variant(1) sep name(24) CR LF
  clsdisp.dat   31-byte records: type(2) sep variant(1) sep class(1) sep
                name(22) CR LF
  stadisp.dat   4-byte records: station number "NN" CR LF, 32 of them
  portdsp.dat   lines of four characters, line 1 = port 0 (search)
  autoope.dat   line 1 "0": normal start
"""
import sys

import gen


def fail(msg):
    sys.exit("gen_settings: " + msg)


def kinds():
    out = []
    for n, line in gen.rows("kinds.txt"):
        t, v, name = line.split(None, 2)
        if len(name) > 24:
            fail(f"kinds.txt:{n}: name longer than 24 characters")
        out.append((int(t), int(v), name))
    return out


def classes():
    out = []
    for n, line in gen.rows("classes.txt"):
        t, v, c, name = line.split(None, 3)
        if len(name) > 22:
            fail(f"classes.txt:{n}: name longer than 22 characters")
        out.append((int(t), int(v), int(c), name))
    return out


def settings():
    s = {}
    for _, line in gen.rows("settings.txt"):
        key, _, rest = line.partition(" ")
        s.setdefault(key, []).append(rest.split())
    return s


def fixed(text, width, name):
    if len(text) != width:
        fail(f"{name}: record '{text}' is not {width} characters")
    return text


def sysfix_dat():
    values = settings()["sysfix"][0]
    if len(values) != 6:
        fail("settings.txt: sysfix needs six values")
    return [fixed(f"{int(x):02d}", 2, "sysfix.dat") for x in values]


def stafix_dat():
    s = settings()
    fields = s["stafix"][0]
    if len(fields) != 6:
        fail("settings.txt: stafix needs six station numbers")
    line1 = fixed(" ".join(f"{int(x):02d}" for x in fields), 17, "stafix.dat")
    return [line1, f"{int(s['unitsta'][0][0]):02d}"]


def disp_name(t):
    return f"disp{t:02d}.dat"


def disp_types():
    return sorted({t for t, _, _ in kinds()})


def dispchr_idx():
    types = disp_types()
    # Code 9 is no amplifier type; its line only keeps the line numbers.
    return [disp_name(t if t in types else types[0]) for t in range(1, max(types) + 1)]


def idx_record(t, v, f, kind, name, help_no=None):
    if len(name) > 20:
        fail(f"index name {name} longer than 20 characters")
    rec = f"{t:>2} {v} {f} {kind} {name:<20}"
    if help_no is None:
        return fixed(rec, 29, "index record")
    return fixed(rec + f"{help_no:03d}", 32, "help index record")


def class_keys():
    """Every (type, variant, parameter flag) the settings can select."""
    return [(t, v, c) for t, v, c, _ in classes()]


def pair_file(prefix):
    """paramet.idx / monitor.idx: an "I" record followed by its "D" record
    on the multi-axis types 12 and 13, one "D" record on every other type."""

    def make():
        out = []
        for t, v, f in class_keys():
            tail = f"{t:02d}{v}{f}.dat"
            if t in (12, 13):
                out.append(idx_record(t, v, f, "I", f"{prefix}i{tail}"))
                out.append(idx_record(t, v, f, "D", f"{prefix}d{tail}"))
            else:
                out.append(idx_record(t, v, f, "D", f"{prefix}d{tail}"))
        return out

    return make


def map_file(prefix, types=None):
    def make():
        return [idx_record(t, v, f, "D", f"{prefix}{t:02d}{v}.dat")
                for t, v, f in class_keys() if types is None or t in types]

    return make


def dev_types():
    return {int(x) for x in settings()["devtypes"][0]}


def pin_types():
    return {int(x) for x in settings()["pintypes"][0]}


def syshelp_idx():
    """Help file and help numbers: the highest parameter with its own help
    page ("I" record on the multi-axis types: the unit station's list; "D"
    record there: the axes' list, for the multi-station window)."""
    import gen_params

    out = []
    for t, v, f in class_keys():
        # The older types read their help by section from "syshelp.dat";
        # the newer ones open an HTML file at a context number.
        if t < 10:
            out.append(idx_record(t, v, f, "D", "syshelp.dat", 0))
            continue
        name = f"help/help{t:02d}.htm"
        last = gen_params.param_count(t) - 1
        if t in (12, 13):
            out.append(idx_record(t, v, f, "I", name, gen_params.UNIT_COUNT - 1))
            out.append(idx_record(t, v, f, "D", name, last))
        else:
            out.append(idx_record(t, v, f, "D", name, last))
    return out


def bolatdsp_dat():
    return [fixed(f"{b[0]:<5}", 5, "bolatdsp.dat") for b in settings()["baud"]]


def kindsdsp_dat():
    return [fixed(f"{t:>2} {v} {name:<24}", 29, "kindsdsp.dat") for t, v, name in kinds()]


def clsdisp_dat():
    return [fixed(f"{t:>2} {v} {c} {name:<22}", 29, "clsdisp.dat") for t, v, c, name in classes()]


def stadisp_dat():
    return [f"{n:02d}" for n in range(32)]


def portdsp_dat():
    names = [p[0] for p in settings()["port"]]
    if len({n for n in names}) != len(names):
        fail("settings.txt: port names must differ in their four characters")
    return [fixed(n, 4, "portdsp.dat") for n in names]


def autoope_dat():
    return ["0"]


GENERATED = {
    "sysfix.dat": sysfix_dat,
    "stafix.dat": stafix_dat,
    "dispchr.idx": dispchr_idx,
    "paramet.idx": pair_file("prm"),
    "monitor.idx": pair_file("mon"),
    "dipmap.idx": lambda: map_file("dip", pin_types())(),
    "dopmap.idx": lambda: map_file("dop", pin_types())(),
    "alarmmsg.idx": map_file("alm"),
    "difmap.idx": map_file("dif"),
    "dofmap.idx": map_file("dof"),
    "funcdevi.idx": lambda: map_file("fdi", dev_types())(),
    "funcdevo.idx": lambda: map_file("fdo", dev_types())(),
    "syshelp.idx": syshelp_idx,
    "bolatdsp.dat": bolatdsp_dat,
    "kindsdsp.dat": kindsdsp_dat,
    "clsdisp.dat": clsdisp_dat,
    "stadisp.dat": stadisp_dat,
    "portdsp.dat": portdsp_dat,
    "autoope.dat": autoope_dat,
}
