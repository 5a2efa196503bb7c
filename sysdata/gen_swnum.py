"""swnum.dat: the software numbers of the older types and their class.

Lines as in src/swnum.txt, checked: a blank after the tag, the software
number in columns 5-15."""
import sys

import gen


def swnum_dat():
    out, seen = [], set()
    for n, line in gen.rows("swnum.txt"):
        blank = line.find(" ")
        if blank <= 0 or blank > 3 or len(line) < 15:
            sys.exit(f"swnum.txt:{n}: expected a tag, a blank and an 11-character software number")
        number = line[4:15]
        if number in seen:
            sys.exit(f"swnum.txt:{n}: software number {number} given twice")
        seen.add(number)
        out.append(line)
    return out


GENERATED = {"swnum.dat": swnum_dat}
