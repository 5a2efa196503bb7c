#!/usr/bin/python3
"""Reference values of the absolute-encoder page's scaled position: the
numerator over the denominator times the position, rounded to a 32-bit
integer with halves to the even neighbour; None where the denominator is 0
or the result leaves 32 bits. Computed with exact fractions; the table in
encoder_test.cpp is this script's output."""
from fractions import Fraction

CASES = [
    (1, 2, 5), (1, 2, 7), (1, 2, -5), (1, 2, -7), (1, 2, 1), (1, 2, -1),
    (3, 2, 1), (10, 131, 131072), (10, 4, 3), (10, 4, 1), (-10, 4, 1),
    (1, 3, 2), (2, 3, -1), (1, 1, 2147483647), (1, 1, -2147483648),
    (2, 1, 1073741824), (32767, 1, 65537), (1, 0, 5), (0, 7, 123),
    (32767, -32768, 2147483647), (-32768, -1, -65536), (-32768, -1, -65537),
]

for num, den, v in CASES:
    if den == 0:
        out = None
    else:
        r = round(Fraction(num, den) * v)  # Python rounds halves to even
        out = r if -2**31 <= r < 2**31 else None
    print(f"        {{{num}, {den}, {v}, {'false' if out is None else 'true'}, {out or 0}}},")
