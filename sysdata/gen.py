#!/usr/bin/env python3
"""Generates the system folder's data files from the readable tables in src/.

Standard library only. Usage: gen.py [OUTDIR] (default: this folder).
Every generated file is single-byte ASCII with CR LF line ends.
"""
import importlib
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def rows(name):
    """Non-comment, non-empty lines of a source table."""
    with open(os.path.join(HERE, "src", name), encoding="ascii") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            yield n, line


def write(outdir, name, lines):
    data = "".join(l + "\r\n" for l in lines).encode("ascii")
    path = os.path.join(outdir, name)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def bmp(width, height, pixel):
    """A bottom-up 24-bit BMP file; pixel(x, y) gives (r, g, b), y from the top."""
    row_len = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_len - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def message_dat():
    out, seen = [], set()
    for n, line in rows("message.txt"):
        num, _, rest = line.partition(" ")
        title, _, text = rest.partition(" ")
        if len(num) != 4 or not num.isdigit() or not title or not text:
            sys.exit(f"message.txt:{n}: expected 'NNNN Title text'")
        if num in seen:
            sys.exit(f"message.txt:{n}: number {num} given twice")
        seen.add(num)
        out.append(f"{num} {title} {text}")
    return out


GENERATED = {
    "message.dat": message_dat,
}


def all_generators():
    """This file's generators and those of every gen_*.py module beside it.

    A module defines GENERATED = {file name: function returning the lines}
    and may use rows() and write() of this module (import gen)."""
    found = dict(GENERATED)
    sys.path.insert(0, HERE)
    for fn in sorted(os.listdir(HERE)):
        if fn.startswith("gen_") and fn.endswith(".py"):
            mod = importlib.import_module(fn[:-3])
            for name, make in mod.GENERATED.items():
                if name in found:
                    sys.exit(f"{fn}: {name} is generated twice")
                found[name] = make
    return found


def main():
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith("-")):
        sys.exit("usage: gen.py [output folder]   (the system folder's generated files; "
                 "default: beside this script)")
    outdir = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(outdir, exist_ok=True)
    for name, make in all_generators().items():
        os.makedirs(os.path.dirname(os.path.join(outdir, name)), exist_ok=True)
        out = make()
        if isinstance(out, (bytes, bytearray)):
            path = os.path.join(outdir, name)
            with open(path + ".tmp", "wb") as f:
                f.write(out)
            os.replace(path + ".tmp", path)
        else:
            write(outdir, name, out)


if __name__ == "__main__":
    sys.modules.setdefault("gen", sys.modules[__name__])
    main()
