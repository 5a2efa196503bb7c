"""Data files of the fully-closed loop pages (types 10 and 11).

  fcppara.idx, reppara.idx      20-byte records, record n = type n: the name
  fcmonitor.idx, remonitor.idx  of the page's list or monitor item file
                                (blank for a type without the pages).
  fcpTT.dat, repTT.dat          20-byte list records: label (7), parameter
                                number (3, decimal), direct request (6:
                                code at 2-3, data number at 5-6), blank, row
                                kind (0 parameter, 1 direct, 2 fixed, other:
                                neither read nor written), CR LF.
  fcmTT.dat, remTT.dat          48-byte monitor items: code (3), name (20),
                                unit (13), command (2), blank, data number
                                (2), blank, kept (1), blank, reply length
                                (2), CR LF.
  reencoderid.dat               4-byte records: the load encoders whose
                                gear needs no setting (2 characters), CR LF.
"""
import gen_params

TYPES = (10, 11)
IDX_RECORDS = 15


def _num(key, t):
    return gen_params.catalogue()[key][0][gen_params.FAMILY_OF_TYPE[t]]


def _idx(prefix):
    def make():
        out = []
        for t in range(1, IDX_RECORDS + 1):
            name = f"{prefix}{t:02d}.dat" if t in TYPES else ""
            out.append(f"{name:<18}")
        return out
    return make


def _row(label, number, req, kind):
    rec = f"{label:<7}{number:>3}{req:<6} {kind}"
    assert len(rec) == 18, rec
    return rec


def _para(key, t, kind="0"):
    return _row(key[:7], str(_num(key, t)), "", kind)


def fcp(t):
    return [_para("FCNUM", t), _para("FCDEN", t), _row("LDRES", "0", " 6D 00", "1"),
            _para("FCERR", t), _para("FCFLT", t), _para("FCSEL", t), _para("FCSPD", t),
            _para("FCPOSA" if t == 10 else "FCPOSB", t)]


def rep(t):
    rows = [_para("FCRES", t), _para("FCNUM", t), _para("FCDEN", t), _para("FCERR", t),
            _para("FCSEL", t), _para("FCSPD", t), _para("FCPOSA" if t == 10 else "FCPOSB", t),
            _para("FCFLT", t)]
    if t == 11:
        rows += [_para("FCDIV", t), _para("FCSEL2", t)]
    else:
        # Type 10 has no row 8 control; row 9 shows the load position.
        rows += [_row("-", "0", "", "9"), _row("LDPOS", "0", " 6D 01", "1")]
    return rows + [_para("FCENC1", t), _para("FCENC2", t)]


def _moni(code, name, unit, dn, length):
    rec = f"{code:<3}{name:<20}{unit:<13}6A {dn} 0 {length:2d}"
    assert len(rec) == 46, rec
    return rec


def fcm(t):
    return [_moni("01", "Load feedback", "pulse", "00", 17),
            _moni("02", "Motor feedback", "pulse", "01", 13),
            _moni("03", "Droop pulses", "pulse", "02", 13),
            _moni("04", "Load deviation", "pulse", "03", 17),
            _moni("05", "Load cumulative", "kpulse", "04", 17),
            _moni("06", "Load encoder", "-", "05", 9),
            _moni("07", "Encoder status", "-", "06", 13),
            _moni("08", "Encoder alarm", "-", "07", 13)]


def rem(t):
    return [_moni("01", "Load feedback", "pulse", "10", 17),
            _moni("02", "Load speed", "r/min", "11", 17),
            _moni("03", "Load deviation", "pulse", "12", 17),
            _moni("04", "Load encoder", "-", "13", 9),
            _moni("05", "Encoder data", "-", "14", 13),
            _moni("06", "Encoder alarm", "-", "15", 13)]


GENERATED = {
    "fcppara.idx": _idx("fcp"),
    "reppara.idx": _idx("rep"),
    "fcmonitor.idx": _idx("fcm"),
    "remonitor.idx": _idx("rem"),
    "reencoderid.dat": lambda: ["3D", "41", "52"],
}
for _t in TYPES:
    GENERATED[f"fcp{_t}.dat"] = lambda t=_t: fcp(t)
    GENERATED[f"rep{_t}.dat"] = lambda t=_t: rep(t)
    GENERATED[f"fcm{_t}.dat"] = lambda t=_t: fcm(t)
    GENERATED[f"rem{_t}.dat"] = lambda t=_t: rem(t)
