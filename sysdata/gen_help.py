"""Help texts of the older amplifier types: "syshelp.dat".

Each section is a head line "SS NNNtext" (columns 1-2 the section number,
column 3 blank, 4-6 the number of lines of the section, text from column 7)
followed by its further lines, whose first six columns are blank so that no
line but a head line starts with a section number.
"""
import html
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


SHARED_14 = (47, 49, 51, 53)


def param_pages(t):
    """One help page per parameter: context 1000 + number for the
    amplifier's own parameters (the axes' on the multi-axis types), 1100 +
    number for the unit station's parameters of types 12 and 13."""
    import gen_params

    def pages(records, base, title):
        out = [f"<h2>{title}</h2>"]
        for rec in records:
            no, name = rec[:6].strip(), rec[6:35].strip()
            unit, rng, init = rec[35:50].strip(), rec[50:63].strip(), rec[63:69].strip()
            # Type 14's list opens parameters 47, 49, 51 and 53 at the page of
            # the number before: they are told on that page.
            head = "h4" if t == 14 and base == 1000 and int(no) in SHARED_14 else "h3"
            out.append(f'<{head}><a name="{base + int(no)}"></a>{no} {html.escape(name)}</{head}>')
            if name == "Reserved":
                out.append("<p>Reserved for the amplifier. Leave it at its initial value.</p>")
                continue
            shown = rng[:-1] + " (hexadecimal)" if rng.endswith("h") else rng
            out.append(f"<p>Setting range {html.escape(shown)}"
                       f"{' ' + html.escape(unit) if unit else ''}; initial value "
                       f"{html.escape(init)}.</p>")
        return out

    out = pages(gen_params.new_records(t), 1000,
                "Axis parameters" if t in (12, 13) else "Parameters one by one")
    if t in (12, 13):
        out += pages(gen_params.unit_records(), 1100, "Unit station parameters one by one")
    return out


def help_htm(t):
    """The help file of the newer types: one page with an anchor per context
    number, from src/help.htm, named for its type, with the parameter pages
    of that type."""
    with open(os.path.join(gen.HERE, "src", "help.htm"), encoding="ascii") as f:
        lines = f.read().replace("@TYPE@", str(t)).splitlines()
    end = next(i for i, l in enumerate(lines) if "</body>" in l)
    return lines[:end] + param_pages(t) + lines[end:]


GENERATED = {
    "syshelp.dat": syshelp_dat,
    **{f"help/help{t}.htm": (lambda t=t: help_htm(t)) for t in range(10, 16)},
}
