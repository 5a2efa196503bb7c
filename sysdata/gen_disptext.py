"""Display-text files, one per amplifier type, from src/disptext.txt.

Each file holds lines "GGII text" (group, item, blank, text); the file of
type t takes every common line and the lines marked "@t" for it. A mark
"{#KEY}" in a text becomes the number of parameter KEY (params.txt) in the
type's family, so that a page's number labels name the type's own
parameters; types outside the families get "-".
"""
import re
import sys

import gen
import gen_params
import gen_settings

PARAM_MARK = re.compile(r"\{#([A-Z0-9]+)\}")


def param_numbers(t):
    fam = gen_params.FAMILY_OF_TYPE.get(t)
    return {key: nums.get(fam) for key, (nums, *_rest) in gen_params.catalogue().items()}


def lines_for(t):
    numbers = param_numbers(t)

    def number(m):
        if m.group(1) not in numbers:
            sys.exit(f"disptext.txt: unknown parameter {m.group(1)}")
        no = numbers[m.group(1)]
        return "-" if no is None else str(no)

    out = []
    for n, line in gen.rows("disptext.txt"):
        if line.startswith("@"):
            types, _, line = line[1:].partition(" ")
            if t not in {int(x) for x in types.split(",")}:
                continue
        if len(line) < 5 or line[4] != " " or not line[:4].isalnum():
            sys.exit(f"disptext.txt:{n}: expected 'GGII text'")
        out.append(PARAM_MARK.sub(number, line))
    return with_end_marks(out)


def next_group(g):
    """The group a window's loader names as the end of group g."""
    if g.isdigit():
        # The groups after 99 are lettered: "99" ends at "A0".
        return f"{int(g) + 1:02d}" if g != "99" else "A0"
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return g[0] + digits[(digits.index(g[1]) + 1) % len(digits)]


def with_end_marks(lines):
    """A loader reads its group up to the first line of the next group. Where
    that group has no texts (its windows are not in this file), a line
    "GG00 -" of the next group ends the section all the same."""
    groups = {l[:2] for l in lines}
    out = []
    for i, line in enumerate(lines):
        out.append(line)
        g = line[:2]
        last_of_group = i + 1 == len(lines) or lines[i + 1][:2] != g
        nxt = next_group(g)
        if last_of_group and i + 1 < len(lines) and nxt not in groups:
            out.append(f"{nxt}00 -")
    return out


GENERATED = {
    gen_settings.disp_name(t): (lambda t=t: lines_for(t)) for t in gen_settings.disp_types()
}
