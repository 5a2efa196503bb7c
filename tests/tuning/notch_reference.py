#!/usr/bin/env python3
"""Notch frequencies of the resonance filters, computed independently of
the program: code n (1 to 31) stands for 4500 / n Hz, rounded half up to one
decimal place, written without decimals when whole. Exact decimal
arithmetic, so that no binary fraction decides a half.

Usage: notch_reference.py > notch_reference.txt
"""
from decimal import Decimal, ROUND_HALF_UP

for n in range(1, 32):
    v = (Decimal(4500) / Decimal(n)).quantize(Decimal("0.1"), rounding=ROUND_HALF_UP)
    text = str(v.to_integral_value()) if v == v.to_integral_value() else str(v)
    print(f"{n} {text}")
