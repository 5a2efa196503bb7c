"""Per-type record of the parameter list ("paradef.dat").

  paradef.dat   11-byte records, record n = amplifier type n: the highest
                parameter number that the initial values cover (3), two
                special parameter numbers whose hexadecimal entries keep the
                digits typed (3 each, blanks = none), CR LF. Code 9 has no
                amplifier and keeps a zero count.
"""
import gen_params

# type -> (initial-value count, special numbers)
SPECIAL = {
    10: ("16",), 12: ("16",), 15: ("16",),  # variable gain selection, family A
    11: ("24",), 13: ("24",),               # family B
    14: ("17",),                            # family C
}


def paradef_dat():
    out = []
    for t in range(1, 16):
        count = 0 if t == 9 else gen_params.param_count(t) - 1
        sp = list(SPECIAL.get(t, ())) + ["", ""]
        out.append(f"{count:<3}{sp[0]:<3}{sp[1]:<3}")
    return out


GENERATED = {"paradef.dat": paradef_dat}
