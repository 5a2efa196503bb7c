"""Monitor definition files, alarm message files and the detail help files.

  mon?TTVF.dat   monitor definition files named by "monitor.idx": 46-byte
                 records: item number(3) name(35) unit(6) CR LF
  almTTV.dat     alarm message files named by "alarmmsg.idx": 129-byte
                 records: code(3) line count(2) display number(9) name(23)
                 text line(90) CR LF; text lines 2.. in records that follow
  monihelp.idx   14-byte records, record n = type n: monitor help file name,
                 blank-padded, no line end (the name is read up to its blanks)
  parahelp.idx   14-byte records: parameter help file name
  didohelp.idx   15-byte records: signal help file name
  mhlpTT.dat     monitor help text of type TT
  phlpTT.dat     parameter help of type TT: key(3) mode(3) line count(3) text
  sighelp.dat    signal help text
"""
import sys

import gen
import gen_settings

TYPES = [1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15]
IDX_RECORDS = 15


def fail(msg):
    sys.exit("gen_monitor: " + msg)


def check(text, width, what):
    if len(text) > width:
        fail(f"{what} '{text}' longer than {width} characters")
    return text


def item_sets():
    """{(type, unit): [(name, unit, help)]}"""
    sets, cur = {}, None
    for n, line in gen.rows("monitor.txt"):
        if line.startswith("set "):
            _, name, types = line.split()
            cur = []
            for t in types.split(","):
                sets[(int(t.rstrip("u")), t.endswith("u"))] = cur
            continue
        f = line.split("|")
        if cur is None or len(f) != 3:
            fail(f"monitor.txt:{n}: expected 'name|unit|help' after a set line")
        cur.append((check(f[0], 35, "item name"), check(f[1], 6, "unit"), f[2]))
    for t in TYPES:
        if (t, False) not in sets:
            fail(f"monitor.txt: no item set for type {t}")
    return sets


def moni_file(items):
    return [f"{i + 1:03d}{name:<35}{unit:<6}" for i, (name, unit, _) in enumerate(items)]


def alarm_rows():
    alarms, params = [], {}
    for n, line in gen.rows("alarms.txt"):
        if line.startswith("param "):
            head, _, text = line.partition("|")
            for t in head.split()[2].split(","):
                params[t] = text.split("/")
            continue
        f = line.split("|")
        if len(f) != 4 or len(f[0]) != 2:
            fail(f"alarms.txt:{n}: expected 'code|number|name|text'")
        alarms.append((f[0], check(f[1], 9, "display number"), check(f[2], 23, "alarm name"),
                       [check(l, 90, "text line") for l in f[3].split("/")] if f[3] else []))
    return alarms, params


def alarm_file(t, v):
    alarms, params = alarm_rows()
    out = []
    for code, number, name, lines in alarms:
        if code == "37":
            lines = params.get(f"{t}.{v}", params.get(str(t)))
        out.append(f"{code} {len(lines):02d}{number:<9}{name:<23}{lines[0] if lines else '':<90}")
        for l in lines[1:]:
            # Continuation records carry no code: the lookup reads every record.
            out.append(f"{'':<37}{l:<90}")
    return out


def help_texts():
    """name -> help lines, from src/parahelp.txt."""
    texts = {}
    for n, line in gen.rows("parahelp.txt"):
        name, *text = line.split("|")
        if not name or not text or not all(text):
            fail(f"parahelp.txt:{n}: expected 'name|text|...'")
        if name in texts:
            fail(f"parahelp.txt:{n}: {name} given twice")
        texts[name] = text
    return texts


def para_help(t):
    """One entry per parameter of the type's definition file, under its
    number and with its name as the first line; types 3 and 8 one entry per
    control mode, from the record that serves the mode."""
    import gen_params

    texts = help_texts()
    recs = gen_params.old_records(t) if t < 10 else gen_params.new_records(t)
    modes = ["P", "R"] if t in gen_params.MODE_TYPES else [" "]
    names = {}  # (parameter, mode) -> name
    for rec in recs:
        no, name = rec[:6].strip(), rec[6:35].strip()
        digits = len(no) - len(no.lstrip("0123456789"))
        p, letters = int(no[:digits]), no[digits:]
        for m in modes:
            if m != " " and m not in letters:
                continue
            # The help cannot tell the classes apart: their records share a name.
            if names.setdefault((p, m), name) != name:
                fail(f"type {t}: parameter {p} has two names for one control mode")
    out = []
    for p in sorted({p for p, _ in names}):
        for m in modes:
            name = names.get((p, m))
            if name is None:
                fail(f"type {t}: parameter {p} has no record for control mode {m}")
            if name not in texts:
                fail(f"parahelp.txt: no help for '{name}' (type {t}, parameter {p})")
            what = {"P": " (position control)", "R": " (speed control)"}.get(m, "")
            lines = [name + what] + texts[name]
            key = f"{p:<3}"
            out.append(f"{key}{m:<3}{len(lines):3d}{lines[0]}")
            for l in lines[1:]:
                out.append(f"{key}{'':<6}{l}")
    return out


def moni_help(t):
    sets = item_sets()
    out = ["Status monitor items", ""]
    for unit in (False, True):
        items = sets.get((t, unit))
        if not items:
            continue
        if unit:
            out += ["", "Items of the unit station"]
        for name, u, text in items:
            out.append(f"{name}{' [' + u + ']' if u else ''}: {text}")
    return out


def sig_help():
    return [l for _, l in gen.rows("sighelp.txt")]


def help_idx(width, name_of):
    out = []
    for t in range(1, IDX_RECORDS + 1):
        tt = t if t in TYPES else TYPES[0]
        out.append(f"{name_of(tt):<{width - 2}}")
    return out


def build():
    g = {}
    sets = item_sets()
    for t, v, f in gen_settings.class_keys():
        tail = f"{t:02d}{v}{f}.dat"
        g[f"mond{tail}"] = (lambda t=t: moni_file(sets[(t, False)]))
        if t in (12, 13):
            g[f"moni{tail}"] = (lambda t=t: moni_file(sets[(t, True)]))
        g.setdefault(f"alm{t:02d}{v}.dat", lambda t=t, v=v: alarm_file(t, v))
    for t in TYPES:
        g[f"mhlp{t:02d}.dat"] = (lambda t=t: moni_help(t))
        g[f"phlp{t:02d}.dat"] = (lambda t=t: para_help(t))
    g["sighelp.dat"] = sig_help
    g["monihelp.idx"] = lambda: "".join(
        f"{r:<14}" for r in help_idx(14, lambda t: f"mhlp{t:02d}.dat")).encode("ascii")
    g["parahelp.idx"] = lambda: help_idx(14, lambda t: f"phlp{t:02d}.dat")
    g["didohelp.idx"] = lambda: help_idx(15, lambda t: "sighelp.dat")
    return g


GENERATED = build()
