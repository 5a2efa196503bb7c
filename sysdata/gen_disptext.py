"""Display-text files, one per amplifier type, from src/disptext.txt.

Each file holds lines "GGII text" (group, item, blank, text); the file of
type t takes every common line and the lines marked "@t" for it.
"""
import sys

import gen
import gen_settings


def lines_for(t):
    out = []
    for n, line in gen.rows("disptext.txt"):
        if line.startswith("@"):
            types, _, line = line[1:].partition(" ")
            if t not in {int(x) for x in types.split(",")}:
                continue
        if len(line) < 5 or line[4] != " " or not line[:4].isalnum():
            sys.exit(f"disptext.txt:{n}: expected 'GGII text'")
        out.append(line)
    return out


GENERATED = {
    gen_settings.disp_name(t): (lambda t=t: lines_for(t)) for t in gen_settings.disp_types()
}
