#!/usr/bin/env python3
"""Re-derives the expected step words of the test tables from the word
layout alone, independently of the program's encoder.

Word: opcode in bits 31..24; a numeric argument as a 24-bit two's
complement number in bits 23..0; a register argument sets bit 31 with
Rn = n and Dn = 256 + n. Standard library only.

Checks every {"LINE", 0xWORD} pair of the given test sources, and the
sample programs (a text followed by its list of words).
Usage: check_words.py FILE...
"""
import re
import sys

OPCODES = {
    "TIM": 0x02, "TIMES": 0x03, "STOP": 0x01, "SYNC": 0x10, "OUTON": 0x11,
    "OUTOF": 0x12, "SPN": 0x20, "STC": 0x21, "STA": 0x22, "STB": 0x23,
    "MOV": 0x24, "MOVA": 0x25, "ZRT": 0x26, "TRIP": 0x04, "COUNT": 0x05,
    "TRIPI": 0x06, "FOR": 0x07, "NEXT": 0x08, "STD": 0x27, "MOVI": 0x28,
    "MOVIA": 0x29, "ITP": 0x2A, "LPOS": 0x30,
}


def encode(line):
    m = re.fullmatch(r"([A-Za-z]+)(?:\((.*)\))?", line.strip())
    kw, arg = m.group(1).upper(), m.group(2)
    word = OPCODES[kw] << 24
    if arg is None:
        return word
    arg = arg.strip()
    r = re.fullmatch(r"([RD])\s*0*(\d+)", arg, re.IGNORECASE)
    if r:
        n = int(r.group(2))
        return word | 0x80000000 | (n if r.group(1).upper() == "R" else 256 + n)
    return word | (int(arg) & 0xFFFFFF)


def main(paths):
    bad = checked = 0
    for path in paths:
        src = open(path, encoding="latin-1").read()
        for line, word in re.findall(r'\{"([A-Za-z]+(?:\([^"]*\))?)",\s*(0x[0-9A-Fa-f]+)\}', src):
            checked += 1
            if encode(line) != int(word, 16):
                bad += 1
                print(f"{path}: {line} -> {encode(line):#010x}, table says {word}")
        # Sample programs: the text (string fragments) and then its word list.
        for text, words in re.findall(r'\{\s*//[^\n]*\n\s*((?:"[^"]*"\s*)+),\s*\{([^}]*)\}\}', src):
            body = "".join(re.findall(r'"([^"]*)"', text)).replace("\\r\\n", "\n")
            expect = [encode(l) for l in body.split("\n") if l]
            got = [0x01000000 if w.strip() == "STOPW" else int(w, 16) for w in words.split(",")]
            checked += 1
            if expect != got:
                bad += 1
                print(f"{path}: sample {body.split()[0]}... words differ")
    print(f"{checked} tables rows checked, {bad} wrong")
    return 1 if bad or not checked else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
