#!/usr/bin/env python3
"""Reference values of the graph cursors' statistics, computed here from
their definition alone (standard library only), and a check that the table
in cursors_test.cpp holds them.

The record: N = 20 samples, sample i = ((i * 7919) % 201 - 100) / 2, then
1000 spare samples of 0 (the store's room after the record). Over samples
first..last: the maximum and minimum of the samples that exist in the store,
and the root mean square, where an index past the store counts as its last
element. A first index past the store leaves all three at 0.

Usage: cursor_stats_ref.py            prints the table
       cursor_stats_ref.py TEST.cpp   checks the table in the test source
"""
import math
import re
import sys

N = 20
CASES = [(0, 19), (2, 12), (5, 5), (15, 40), (18, 1500), (10, 5), (2000, 2010)]


def store():
    data = [((i * 7919) % 201 - 100) / 2 for i in range(N)]
    return data + [0.0] * 1000


def stats(first, last):
    s = store()
    count = len(s) - 1
    if first > count:
        return 0.0, 0.0, 0.0
    mx = mn = s[first]
    total = s[first] ** 2
    for i in range(first + 1, last + 1):
        if i <= count:
            mx, mn = max(mx, s[i]), min(mn, s[i])
            total += s[i] ** 2
        else:
            total += s[count] ** 2
    n = last - first + 1
    rms = math.sqrt(total / n) if n > 0 else 0.0
    return mx, mn, rms


def table():
    return [(f, l) + stats(f, l) for f, l in CASES]


def main(args):
    rows = table()
    if not args:
        for f, l, mx, mn, rms in rows:
            print(f"{{{f}, {l}, {mx!r}, {mn!r}, {rms!r}}},")
        return 0
    text = open(args[0]).read()
    found = re.findall(r"\{(-?\d+), (-?\d+), ([-\d.e]+), ([-\d.e]+), ([-\d.e]+)\}, // ref", text)
    if len(found) != len(rows):
        print(f"{len(found)} reference rows in {args[0]}, expected {len(rows)}")
        return 1
    bad = 0
    for got, want in zip(found, rows):
        vals = [int(got[0]), int(got[1])] + [float(v) for v in got[2:]]
        if vals[:2] != list(want[:2]) or any(
                abs(a - b) > 1e-12 * max(1.0, abs(b)) for a, b in zip(vals[2:], want[2:])):
            print(f"row {got} differs from {want}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
