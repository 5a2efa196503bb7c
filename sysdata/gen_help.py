"""Help texts of the older amplifier types: "syshelp.dat".

Each section is a head line "SS NNNtext" (columns 1-2 the section number,
column 3 blank, 4-6 the number of lines of the section, text from column 7)
followed by its further lines, whose first six columns are blank so that no
line but a head line starts with a section number.
"""
import os
import sys

import gen


def syshelp_dat():
    sections, order = {}, []
    current = None
    for n, line in gen.rows("syshelp.txt"):
        if line.startswith("["):
            num = line[1:3]
            if len(line) != 4 or line[3] != "]" or not num.isdigit() or not 0 <= int(num) <= 49:
                sys.exit(f"syshelp.txt:{n}: expected '[SS]' with SS 00 to 49")
            if num in sections:
                sys.exit(f"syshelp.txt:{n}: section {num} given twice")
            current = sections.setdefault(num, [])
            order.append(num)
        elif current is None:
            sys.exit(f"syshelp.txt:{n}: text before the first section")
        else:
            current.append(line)
    out = []
    for num in order:
        text = sections[num]
        if not text or len(text) > 999:
            sys.exit(f"syshelp.txt: section {num} needs 1 to 999 lines")
        out.append(f"{num} {len(text):3d}{text[0]}")
        out.extend("      " + t for t in text[1:])
    return out


def help_htm(t):
    """The help file of the newer types: one page with an anchor per context
    number, from src/help.htm, named for its type."""
    with open(os.path.join(gen.HERE, "src", "help.htm"), encoding="ascii") as f:
        text = f.read().replace("@TYPE@", str(t))
    return text.splitlines()


GENERATED = {
    "syshelp.dat": syshelp_dat,
    **{f"help/help{t}.htm": (lambda t=t: help_htm(t)) for t in range(10, 16)},
}
