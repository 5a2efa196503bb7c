#!/usr/bin/env python3
"""Generates the system folder's data files from the readable tables in src/.

Standard library only. Usage: gen.py [OUTDIR] (default: this folder).
Every generated file is single-byte ASCII with CR LF line ends.
"""
import os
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


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(outdir, exist_ok=True)
    for name, make in GENERATED.items():
        write(outdir, name, make())


if __name__ == "__main__":
    main()
