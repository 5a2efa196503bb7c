"""Why the motor does not turn: "rotrea.dat" (older types, 50-byte records:
key of 12 bytes, the eleven characters the amplifier sends and a blank;
text of 36; CR LF) and "rotrea2.dat" (the other types, 48-byte records:
code of 5, text of 41; CR LF), from src/rotrea.txt.
"""
import sys

import gen

# The ten characters of the reason the older amplifiers split over two items.
SPLIT = bytes([0xC5, 0xB2, 0xCC, 0xDE, 0xBF, 0xB8, 0xC4, 0xDE, 0xBE, 0xB2])


def _sections():
    out, cur = {}, None
    for n, line in gen.rows("rotrea.txt"):
        if line in ("[old]", "[new]"):
            cur = out.setdefault(line[1:-1], [])
            continue
        key, sep, text = line.partition("|")
        if cur is None or not sep:
            sys.exit(f"rotrea.txt:{n}: expected 'key|text' under [old] or [new]")
        cur.append((n, key, text))
    return out


def rotrea_dat():
    out = bytearray()
    for n, key, text in _sections().get("old", []):
        if key.startswith("@SPLIT"):
            digit = key[len("@SPLIT"):]
            if len(digit) != 1 or not digit.isdigit():
                sys.exit(f"rotrea.txt:{n}: @SPLIT takes one digit")
            k = SPLIT + digit.encode("ascii")
        else:
            if len(key) != 11:
                sys.exit(f"rotrea.txt:{n}: a reason text has eleven characters")
            k = key.encode("ascii")
        if len(text) > 36:
            sys.exit(f"rotrea.txt:{n}: text longer than 36")
        out += k + b" " + text.encode("ascii").ljust(36) + b"\r\n"
    return bytes(out)


def rotrea2_dat():
    out = []
    rows = _sections().get("new", [])
    if not rows or rows[-1][1] != "ZZZZ":
        sys.exit("rotrea.txt: [new] must end with the ZZZZ record")
    for n, code, text in rows:
        if len(code) != 4 or len(text) > 41:
            sys.exit(f"rotrea.txt:{n}: code of four characters, text up to 41")
        out.append(f"{code:<5}{text:<41}")
    return out


GENERATED = {"rotrea.dat": rotrea_dat, "rotrea2.dat": rotrea2_dat}
