"""Pictures of the tuning dialogs, drawn here: the two ways the position
command filter acts, the speed command with its three time constants, and
the notch of a resonance filter. Small 24-bit BMP files on a light
background."""
import math

from gen_graphpics import bmp

BG = (236, 236, 236)
INK = (0, 0, 0)
BLUE = (0, 0, 160)
RED = (176, 0, 0)
GREY = (128, 128, 128)


class Canvas:
    def __init__(self, w, h, bg=BG):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def box(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def curve(self, f, x0, x1, c):
        """f(x) gives y for every column from x0 to x1; joined by lines."""
        prev = None
        for x in range(x0, x1 + 1):
            y = f(x)
            if prev is not None:
                self.line(prev[0], prev[1], x, y, c)
            prev = (x, y)

    def frame(self, c=GREY):
        self.line(0, 0, self.w - 1, 0, c)
        self.line(0, self.h - 1, self.w - 1, self.h - 1, c)
        self.line(0, 0, 0, self.h - 1, c)
        self.line(self.w - 1, 0, self.w - 1, self.h - 1, c)

    def axes(self, x0, y0, x1, y1):
        """Time axis along y0 from x0 to x1, value axis from y0 up to y1."""
        self.line(x0, y0, x1, y0, GREY)
        self.line(x0, y0, x0, y1, GREY)

    def data(self):
        return bmp(self.w, self.h, lambda x, y: self.px[y][x])


def lag_curve():
    """First-order lag: a step command and the exponential rise behind it."""
    cv = Canvas(96, 56)
    cv.axes(6, 48, 90, 6)
    cv.line(12, 48, 12, 12, GREY)
    cv.line(12, 12, 88, 12, GREY)
    cv.curve(lambda x: 48 - 36 * (1 - math.exp(-(x - 12) / 14.0)), 12, 88, BLUE)
    return cv.data()


def linear_curve():
    """Linear acceleration and deceleration: a trapezoid."""
    cv = Canvas(96, 56)
    cv.axes(6, 48, 90, 6)
    cv.line(12, 48, 32, 12, BLUE)
    cv.line(32, 12, 66, 12, BLUE)
    cv.line(66, 12, 86, 48, BLUE)
    return cv.data()


def speed_command():
    """Speed command with acceleration, deceleration and S-curve rounding."""
    cv = Canvas(150, 70)
    cv.axes(6, 60, 144, 6)
    top, base = 14, 60
    rise0, rise1, fall0, fall1 = 14, 54, 96, 136

    def ramp(t):  # 0..1 with S-shaped ends
        return 0.5 - 0.5 * math.cos(math.pi * t)

    def y(x):
        if x < rise0:
            return base
        if x < rise1:
            return base - (base - top) * ramp((x - rise0) / (rise1 - rise0))
        if x < fall0:
            return top
        if x < fall1:
            return top + (base - top) * ramp((x - fall0) / (fall1 - fall0))
        return base

    cv.line(rise0, base, rise1, top, GREY)
    cv.line(fall0, top, fall1, base, GREY)
    cv.curve(y, 6, 144, BLUE)
    for x in (rise0, rise1, fall0, fall1):
        cv.line(x, base + 2, x, base + 6, RED)
    return cv.data()


def notch():
    """The gain of a notch filter over frequency: flat with one dip."""
    cv = Canvas(72, 40)
    cv.axes(4, 34, 68, 4)

    def y(x):
        d = (x - 38) / 5.0
        return 8 + 24 / (1 + d * d)

    cv.curve(y, 4, 68, BLUE)
    return cv.data()


GENERATED = {
    "11g01.bmp": lag_curve,
    "11g02.bmp": linear_curve,
    "11g03.bmp": speed_command,
    "11g05.bmp": notch,
}
