"""Pin map files of the input/output pages for the newer types that have no
device assignment (types 12 and 14 take theirs from gen_devassign.py).

  dipTTV.dat, dopTTV.dat  23-byte records: pin name (16), word number (3),
                          bit number (2), CR LF; the records of one 32-bit
                          word stand together, words in ascending order.
"""
import gen_settings

# Connector pins by type family: (input pins, output pins) as (connector,
# first pin number, count). One 32-bit word holds up to 32 pins.
PINS = {
    "linear": (("CN1", 1, 12), ("CN1", 20, 6)),   # types 5, 6, 7
    "rotary": (("CN1", 1, 16), ("CN1", 30, 8)),   # types 10, 11, 15
    "network": (("CN1", 1, 8), ("CN1", 20, 4)),   # type 13
}
FAMILY = {5: "linear", 6: "linear", 7: "linear", 10: "rotary", 11: "rotary", 15: "rotary",
          13: "network"}


def pin_map(conn, first, count):
    out = []
    for k in range(count):
        word, bit = k // 32 + 1, k % 32
        rec = f"{conn}-{first + k:<{16 - len(conn) - 1}}{word:>3}{bit:>2}"
        if len(rec) != 21:
            gen_settings.fail(f"pin map record {rec!r} is not 21 characters")
        out.append(rec)
    return out


def generated():
    out = {}
    for t, v, _ in gen_settings.class_keys():
        if t not in gen_settings.pin_types() or t in gen_settings.dev_types():
            continue
        ins, outs = PINS[FAMILY[t]]
        out[f"dip{t:02d}{v}.dat"] = lambda ins=ins: pin_map(*ins)
        out[f"dop{t:02d}{v}.dat"] = lambda outs=outs: pin_map(*outs)
    return out


GENERATED = generated()
