"""The tuning pages' pictures, our own drawings as small 24-bit BMP files:
  07b04of.bmp  the command-filter block of the block diagram
  07b10of.bmp  the filter block (a resonance notch)
  07b09of.bmp  the monitor-options button of the auto-tuning page
  07n01.bmp, 07n02.bmp  auto-tuning mode 1 and mode 2
  12m00.bmp .. 12m15.bmp  the response level 0 to 15 as a bar of segments
  ON.bmp, OFF.bmp  the continuous-write lamp
"""
import math

import gen

FACE = (212, 208, 200)
INK = (0, 0, 0)
BLUE = (0, 60, 160)


def block(width, height, curve):
    """A framed block with a curve drawn inside; curve(u) gives 0..1 for u in 0..1."""
    pts = set()
    inner = width - 8
    ys = [round(height - 6 - curve(x / (inner - 1)) * (height - 12)) for x in range(inner)]
    for x, y in enumerate(ys):
        # Joined to the next column's point, so that steep parts stay a line.
        nxt = ys[x + 1] if x + 1 < inner else y
        for yy in range(min(y, nxt), max(y, nxt) + 1):
            pts.add((4 + x, yy))

    def px(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return INK
        if (x, y) in pts or (x, y + 1) in pts:
            return BLUE
        return (255, 255, 255)

    return gen.bmp(width, height, px)


def lowpass(u):
    return 1 - math.exp(-5 * u)


def notch(u):
    return 0.85 - 0.8 * math.exp(-((u - 0.55) / 0.08) ** 2)


def trend(u):
    return 0.5 + 0.35 * math.sin(u * 2 * math.pi * 1.5)


def mode(n):
    """Mode n: n filled squares."""
    def px(x, y):
        for k in range(n):
            x0 = 8 + 16 * k
            if x0 <= x < x0 + 10 and 7 <= y < 17:
                return BLUE
        return FACE
    return gen.bmp(48, 24, px)


def level(n):
    """Response level n: n of fifteen segments lit, rising in height."""
    def px(x, y):
        k, off = divmod(x - 2, 6)
        if 0 <= k < 15 and off < 4 and x >= 2:
            top = 20 - k
            if y >= top and y < 22:
                return (0, 160, 0) if k < n else (160, 160, 160)
        return FACE
    return gen.bmp(94, 24, px)


def lamp(on):
    def px(x, y):
        d = math.hypot(x - 9.5, y - 9.5)
        if d <= 7:
            return (0, 200, 0) if on else (110, 110, 110)
        if d <= 8.5:
            return INK
        return FACE
    return gen.bmp(20, 20, px)


GENERATED = {
    "07b04of.bmp": lambda: block(48, 32, lowpass),
    "07b10of.bmp": lambda: block(48, 32, notch),
    "07b09of.bmp": lambda: block(32, 24, trend),
    "07n01.bmp": lambda: mode(1),
    "07n02.bmp": lambda: mode(2),
    "ON.bmp": lambda: lamp(True),
    "OFF.bmp": lambda: lamp(False),
    **{f"12m{n:02d}.bmp": (lambda n=n: level(n)) for n in range(16)},
}
